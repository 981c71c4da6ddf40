// The WTInfo category frames. Each maps an index to one item's handler, or for index 0 walks all
// the category's items and packs their answers one after the other; each answers the bytes
// written, or with a null output the bytes it would write. A frame whose items are not built yet
// answers 0 (info/pending_categories.cpp).
#pragma once

#include <windows.h>

#include <cstdint>

UINT WTInfoIfcCategory(UINT nIndex, LPVOID lpOutput, int wide);
UINT WTInfoStaCategory(UINT nIndex, LPVOID lpOutput);
UINT WTInfoDvcCategory(std::int32_t device, UINT nIndex, LPVOID lpOutput, int wide);
UINT WTInfoCsrCategory(std::int32_t cursor, UINT nIndex, LPVOID lpOutput, int wide);
UINT WTInfoExtCategory(std::int32_t extension, UINT nIndex, LPVOID lpOutput, int wide);
