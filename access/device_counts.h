// Counts that the operations and the categories read from the service: tablets, and the points of
// a pressure curve.
#pragma once

#include <cstdint>
#include <optional>

// The tablet count with this count mode, or nothing when it cannot be read.
std::optional<std::uint32_t> AskDeviceCount(int countMode);
// The tablet count, or 0 (after its trace line) when it cannot be read.
std::uint32_t GetNumTablets(int countMode);
// Points of a pressure curve of the device: axMax − axMin + 1, at most 256; 0 when the axis
// cannot be read.
std::uint32_t GetNumberNPressureElements(std::uint16_t device);
std::uint32_t GetNumberTPressureElements(std::uint16_t device);
