// The press and release marks of a cursor's pressure buttons, as the manager sets them.
#pragma once

#include "info/wintab.h"

// A low mark of 65535 leaves that button's marks alone. TRUE also when the cursor has neither
// pressure button.
BOOL SetPressureMarks(HMGR hMgr, UINT cursor, UINT normalLow, UINT normalHigh, UINT tangentLow, UINT tangentHigh);
