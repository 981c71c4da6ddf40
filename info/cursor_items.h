// The WTI_CURSORS items shared by the cursor category's files. A cursor number is the tablet's
// system ID × 6 + slot. Each answers the bytes of its item (its size for a null output) or 0 for
// a failure, which leaves the output as it was unless its comment says otherwise.
#pragma once

#include <windows.h>

#include <cstdint>

inline constexpr UINT kButtonNamesSize = 4096;  // the list's bytes, closing zero included

// The button names of the cursor into `list`: each name with its terminator, then one more zero.
// Answers the list's length, or 0. A name is cut to what room is left, and the walk ends when
// none is: the list never outgrows its buffer.
UINT WTInfoCsrBtnNames(std::int32_t cursor, char (&list)[kButtonNamesSize]);
// The system action of each button, a byte each; a control whose function cannot be read fails
// the item, with the bytes before it written and the rest zero.
UINT WTInfoCsrSysBtnMap(std::int32_t cursor, LPVOID lpOutput);
