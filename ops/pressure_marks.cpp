#include "ops/pressure_marks.h"

#include <cstdint>

#include "access/button_table.h"
#include "access/cursor_numbers.h"
#include "access/handles.h"
#include "access/pressure_buttons.h"
#include "diag/trace.h"
#include "link/event_packet.h"
#include "link/request_path.h"

namespace {

// Compared with the low mark alone; a high mark of 65535 is sent like any other value.
constexpr UINT kMarksLeftAlone = 65535;

struct PressureButton {
    UINT index;           // CSR_NPBUTTON or CSR_TPBUTTON
    UINT low;
    UINT high;
    const char* lowFailure;
    const char* highFailure;
};

bool SetThreshold(const CursorSlot& cursor, std::uint16_t control, std::int32_t parameter, UINT mark)
{
    CEventPacket packet;
    packet.AddKey(EObjectIDTablet, static_cast<std::uint32_t>(cursor.tablet), 0)
        .AddKey(EObjectIDTransducer, static_cast<std::uint32_t>(cursor.slot), qor::kAddressBySlot)
        .AddKey(EObjectIDControl, control, 0)
        .AddKey(parameter, 0, 0);
    packet.Command = ECommand::Set;
    const auto value = static_cast<std::uint16_t>(mark);
    // Low byte first whatever the host's byte order: a mark of 300 (0x012C) goes out as 0x2C,
    // 0x01.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    packet.SetData(sizeof bytes, bytes);
    return SimpleTAAEventCall(packet) != qor::kStatusRequestFailed;
}

// The marks of one pressure button, when the cursor has it and they are not to be left alone.
bool SetButtonMarks(UINT cursor, const ButtonTable& table, const PressureButton& button)
{
    const std::optional<std::uint16_t> pressed = PressureButtonControl(cursor, table, button.index);
    // A button the cursor lacks counts as success, so a cursor with only a tip does not fail the
    // whole call.
    if (!pressed || button.low == kMarksLeftAlone)
        return true;
    const CursorSlot split = SplitCursorIndex(static_cast<std::int32_t>(cursor));
    const std::uint16_t control = *pressed;
    if (!SetThreshold(split, control, EParameterIDLowerThreshold, button.low)) {
        TRACE_DEBUG("%s", button.lowFailure);
        return false;
    }
    // Sent only once the lower threshold was accepted.
    if (!SetThreshold(split, control, EParameterIDUpperThreshold, button.high)) {
        TRACE_DEBUG("%s", button.highFailure);
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::uint16_t> PressureButtonControl(UINT cursor, const ButtonTable& table, UINT item)
{
    BYTE wintabButton = 0;
    const std::int32_t number = static_cast<std::int32_t>(cursor);
    const UINT read = item == CSR_NPBUTTON ? WTInfoCsrNPButton(number, &wintabButton)
                                           : WTInfoCsrTPButton(number, &wintabButton);
    if (read == 0 ||
        wintabButton >= table.count)
        return std::nullopt;
    return table.entries[wintabButton];
}

BOOL SetPressureMarks(HMGR hMgr, UINT cursor, UINT normalLow, UINT normalHigh, UINT tangentLow, UINT tangentHigh)
{
    if (!IsValidMgrHandle(hMgr)) {
        TRACE_DEBUG("SetPressureMarks - Invalid Mgr handle\r\n");
        return FALSE;
    }
    ButtonTable table;
    if (!CreateWintabToOrvelaButtonTable(static_cast<std::int32_t>(cursor), table)) {
        TRACE_DEBUG("SetPressureMarks - CreateWintabToOrvelaButtonTable failed\r\n");
        return FALSE;
    }
    const PressureButton tip{CSR_NPBUTTON, normalLow, normalHigh,
                             "SimpleTAAEventCall failed (EParameterIDLowerThreshold,Set)tip\r\n",
                             "SimpleTAAEventCall failed (EParameterIDUpperThreshold,Set)tip\r\n"};
    const PressureButton wheel{CSR_TPBUTTON, tangentLow, tangentHigh,
                               "SimpleTAAEventCall failed (EParameterIDLowerThreshold,Set)wheel\r\n",
                               "SimpleTAAEventCall failed (EParameterIDUpperThreshold,Set)wheel\r\n"};
    // The wheel's marks are not sent when the tip's failed.
    return SetButtonMarks(cursor, table, tip) && SetButtonMarks(cursor, table, wheel) ? TRUE : FALSE;
}
