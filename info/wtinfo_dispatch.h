#pragma once

#include <windows.h>

// WTInfoA (wide 0) and WTInfoW (wide 1): the size of the item, written to lpOutput when given.
UINT WTInfoDispatchToCorrectCategory(UINT wCategory, UINT nIndex, LPVOID lpOutput, int wide);
