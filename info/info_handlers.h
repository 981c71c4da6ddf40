// The WTInfo item handlers called from outside their own file. Each answers the bytes
// of its item (with a null output, the item's size) or 0 for a failure, which leaves the output
// as it was.
#pragma once

#include <windows.h>

#include <cstdint>

// The Wintab version the interface follows (IFC_SPECVERSION), 16 bits.
UINT WTInfoIfcSpecVersion(LPVOID lpOutput);
// The tablet count, 32 bits. Count mode 0 counts every tablet, 1 and 2 what the service says;
// the mode travels as the count key's addressing mode.
UINT WTInfoIfcNDevices(LPVOID lpOutput, int countMode);

// Axis `dimension` (0 x, 1 y, 2 z) of a tablet, an AXIS.
UINT WTInfoDvcDim(std::int32_t device, int dimension, LPVOID lpOutput);
// The pressure axes, an AXIS each; device −1 combines the tablets'.
UINT WTInfoDvcNPressure(std::int32_t device, LPVOID lpOutput);
UINT WTInfoDvcTPressure(std::int32_t device, LPVOID lpOutput);
// Azimuth, altitude and twist, three AXIS records; device −1 combines the tablets'.
UINT WTInfoDvcOrientation(std::int32_t device, LPVOID lpOutput);
