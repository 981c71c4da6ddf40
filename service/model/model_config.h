// What a simulated set-up is made of, as a configuration describes it: the tablets, their
// transducer slots and the controls of each transducer. Plain values; the object tree is built
// from them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/pointer.h"

namespace qor::service::model {

// A Wintab AXIS: units 255 marks an axis the tablet does not have.
struct Axis {
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::uint32_t units = 255;
    std::uint32_t resolution = 0;  // 16.16 fixed point
};
inline constexpr std::uint32_t kAxisMissing = 255;

struct ControlConfig {
    std::string name;
    std::uint32_t function = 0;
    std::uint16_t lowerThreshold = 0;
    std::uint16_t upperThreshold = 0;
};

struct TransducerConfig {
    std::string name;
    std::uint16_t cursorType = 0;
    std::uint32_t physicalId = 0;
    std::uint32_t packetData = 0;
    std::uint8_t buttonBits = 0;
    std::uint16_t normalPressureButton = 0;   // a control number, 0 for none
    std::uint16_t tangentPressureButton = 0;
    std::vector<ControlConfig> controls;      // control numbers 1, 2, ...
};

inline constexpr std::size_t kSlotsPerTablet = 6;

struct TabletConfig {
    std::uint16_t systemId = 0;
    std::string name;
    std::uint16_t capabilities = 0;
    std::uint16_t packetRate = 100;
    std::uint32_t packetData = 0;
    std::uint32_t packetMode = 0;
    std::uint32_t cursorData = 0;
    std::array<Axis, 3> dimensions{};   // x, y, z
    Axis normalPressure{};
    Axis tangentPressure{};
    std::array<Axis, 3> orientation{};  // azimuth, altitude, twist
    std::string pnpId;
    std::uint8_t oemCode = 0;
    bool on = true;
    std::array<std::optional<TransducerConfig>, kSlotsPerTablet> slots{};
};

using service::ScreenArea;

struct ModelConfig {
    std::vector<TabletConfig> tablets;  // in the order of their positions
    std::optional<ScreenArea> screen;   // fixed by the set-up; else the system's virtual screen
    bool mouse = true;                  // the pen drives the system pointer
};

}  // namespace qor::service::model
