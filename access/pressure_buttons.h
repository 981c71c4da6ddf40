// The pressure buttons of a cursor as WTI_CURSORS answers them, which the manager's marks and
// curves also look up. A cursor number is the tablet's system ID × 6 + slot. Each answers the
// bytes of its item (its size for a null output) or 0 for a failure, which leaves the output as
// it was.
#pragma once

#include <windows.h>

#include <cstdint>

// The Wintab button that normal or tangent pressure drives, a byte.
UINT WTInfoCsrNPButton(std::int32_t cursor, LPVOID lpOutput);
UINT WTInfoCsrTPButton(std::int32_t cursor, LPVOID lpOutput);
// Its release and press marks, two 32-bit values. The button is looked up also for a null output.
UINT WTInfoCsrNPBtnMarks(std::int32_t cursor, LPVOID lpOutput);
UINT WTInfoCsrTPBtnMarks(std::int32_t cursor, LPVOID lpOutput);
// Its response curve, one 32-bit value per pressure level of the tablet (at most 256).
UINT WTInfoCsrNPResponse(std::int32_t cursor, LPVOID lpOutput);
UINT WTInfoCsrTPResponse(std::int32_t cursor, LPVOID lpOutput);
