// The press and release marks of a cursor's pressure buttons, as the manager sets them.
#pragma once

#include <cstdint>
#include <optional>

#include "access/button_table.h"
#include "include/wintab.h"

// A low mark of 65535 leaves that button's marks alone. TRUE also when the cursor has neither
// pressure button.
BOOL SetPressureMarks(HMGR hMgr, UINT cursor, UINT normalLow, UINT normalHigh, UINT tangentLow, UINT tangentHigh);

// The control behind the cursor's normal (CSR_NPBUTTON) or tangent (CSR_TPBUTTON) pressure
// button; nothing when the cursor has no such button or the table has no entry for it.
std::optional<std::uint16_t> PressureButtonControl(UINT cursor, const ButtonTable& table, UINT item);
