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
