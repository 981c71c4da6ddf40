// The axis items of a tablet as WTI_DEVICES answers them, which the context records and the
// pressure curves also read. Each answers the bytes of its item (with a null output, the item's
// size) or 0 for a failure, which leaves the output as it was.
#pragma once

#include <windows.h>

#include <cstdint>

// Axis `dimension` (0 x, 1 y, 2 z) of a tablet, an AXIS.
UINT WTInfoDvcDim(std::int32_t device, int dimension, LPVOID lpOutput);
// The pressure axes, an AXIS each; device −1 combines the tablets'.
UINT WTInfoDvcNPressure(std::int32_t device, LPVOID lpOutput);
UINT WTInfoDvcTPressure(std::int32_t device, LPVOID lpOutput);
// Azimuth, altitude and twist, three AXIS records; device −1 combines the tablets'.
UINT WTInfoDvcOrientation(std::int32_t device, LPVOID lpOutput);
