// The pressure buttons of a cursor: which Wintab button normal (tip) or tangent (wheel)
// pressure drives, its marks and its response curve, read from the control behind it.
#include <memory>
#include <new>
#include <span>

#include "access/button_table.h"
#include "access/cursor_numbers.h"
#include "access/device_counts.h"
#include "access/info_output.h"
#include "access/pressure_buttons.h"
#include "access/service_data.h"
#include "access/service_values.h"
#include "diag/trace.h"

namespace {

constexpr std::uint16_t kNoSuchButton = 255;
constexpr UINT kMarksSize = 8;
constexpr std::uint32_t kCurveRecordSize = 514;  // a 16-bit count and 256 16-bit points

// What differs between the normal and the tangent pressure button: its parameter, its curve's
// length and the names in its trace lines.
struct PressureKind {
    std::int32_t parameter;
    bool eraserHasButtonZero;  // an eraser's one button is its tip
    std::uint32_t (*curvePoints)(std::uint16_t device);
    const char* tableFailure;
    const char* invalidEraser;
    const char* cursorDataFailure;
    const char* buttonItem;  // the item that names the button
    const char* notInTable;
    const char* marksButtonFailure;
    const char* marksTableFailure;
    const char* lowerFailure;
    const char* upperFailure;
    const char* responseButtonFailure;
    const char* pointsFailure;
    const char* responseTableFailure;
    const char* noCurveRecord;
    const char* curveFailure;
};

constexpr PressureKind kNormal = {
    EParameterIDNormalPressureButton,
    true,
    GetNumberNPressureElements,
    "WTInfoCsrNPButton - CreateWintabToOrvelaButtonTable failed\r\n",
    "WTInfoCsrNPButton - Invalid eraser button\r\n",
    "WTInfoCsrNPButton - GetCursorData failed\r\n",
    "WTInfoCsrNPButton",
    "WTInfoCsrNPButton - Could not find button in map\r\n",
    "WTInfoCsrNPBtnMarks - WTInfoCsrNPButton failed\r\n",
    "WTInfoCsrNPBtnMarks - CreateWintabToOrvelaButtonTable failed\r\n",
    "WTInfoCsrNPBtnMarks - GetControlData failed (EParameterIDLowerThreshold)\r\n",
    "WTInfoCsrNPBtnMarks - GetControlData failed (EParameterIDUpperThreshold)\r\n",
    "WTInfoCsrNPResponse - WTInfoCsrNPButton failed\r\n",
    "WTInfoCsrNPResponse - GetNumberNPressureElements failed\r\n",
    "WTInfoCsrNPResponse - CreateWintabToOrvelaButtonTable failed\r\n",
    "WTInfoCsrNPResponse - NULL pwPressureArray\r\n",
    "WTInfoCsrNPResponse - GetControlData failed\r\n",
};

constexpr PressureKind kTangent = {
    EParameterIDTangentPressureButton,
    false,
    GetNumberTPressureElements,
    "WTInfoCsrTPButton - CreateWintabToOrvelaButtonTable failed\r\n",
    nullptr,
    "WTInfoCsrTPButton - GetCursorData failed\r\n",
    "WTInfoCsrTPButton",
    "WTInfoCsrTPButton - Could not find button\r\n",
    "WTInfoCsrTPBtnMarks - WTInfoCsrTPButton failed\r\n",
    "WTInfoCsrTPBtnMarks - CreateWintabToOrvelaButtonTable failed\r\n",
    "WTInfoCsrTPBtnMarks - GetControlData failed (EParameterIDLowerThreshold)\r\n",
    "WTInfoCsrTPBtnMarks - GetControlData failed (EParameterIDUpperThreshold)\r\n",
    "WTInfoCsrTPResponse - WTInfoCsrTPButton failed\r\n",
    "WTInfoCsrTPResponse - GetNumberTPressureElements failed\r\n",
    "WTInfoCsrTPResponse - CreateWintabToOrvelaButtonTable failed\r\n",
    "WTInfoCsrTPResponse - NULL pwPressureArray\r\n",
    "WTInfoCsrTPResponse - GetControlData failed\r\n",
};

std::uint16_t Tablet(std::int32_t cursor) { return static_cast<std::uint16_t>(SplitCursorIndex(cursor).tablet); }
std::uint16_t Slot(std::int32_t cursor) { return static_cast<std::uint16_t>(SplitCursorIndex(cursor).slot); }

UINT PressureButton(std::int32_t cursor, LPVOID output, const PressureKind& kind)
{
    if (output == nullptr)
        return 1;
    ButtonTable table;
    if (!CreateWintabToOrvelaButtonTable(cursor, table)) {
        TRACE_DEBUG("%s", kind.tableFailure);
        return 0;
    }
    if (kind.eraserHasButtonZero && IsEraserCursor(cursor)) {
        if (table.count == 0) {
            TRACE_DEBUG("%s", kind.invalidEraser);
            return 0;
        }
        return PutValue(output, BYTE{0});
    }
    const std::optional<std::uint16_t> control = CursorValue<std::uint16_t>(cursor, kind.parameter);
    if (!control) {
        TRACE_DEBUG("%s", kind.cursorDataFailure);
        return 0;
    }
    if (*control == kNoSuchButton) {
        TRACE_DEBUG("%s(%i) - NO_SUCH_OBJECT_WINTAB\r\n", kind.buttonItem, static_cast<int>(cursor));
        return 0;
    }
    // Only the table's own entries: the zeros after them stand for no control.
    for (std::uint16_t i = 0; i < table.count; ++i) {
        if (table.entries[i] == *control)
            return PutValue(output, static_cast<BYTE>(i));
    }
    TRACE_DEBUG("%s", kind.notInTable);
    return 0;
}

UINT PressureMarks(std::int32_t cursor, LPVOID output, const PressureKind& kind)
{
    BYTE button = 0;
    if (PressureButton(cursor, &button, kind) == 0) {
        TRACE_DEBUG("%s", kind.marksButtonFailure);
        return 0;
    }
    if (output == nullptr)
        return kMarksSize;
    ButtonTable table;
    if (!CreateWintabToOrvelaButtonTable(cursor, table)) {
        TRACE_DEBUG("%s", kind.marksTableFailure);
        return 0;
    }
    const std::uint16_t control = table.entries[button];
    const auto lower = ControlValue<std::uint16_t>(Tablet(cursor), Slot(cursor), control, EParameterIDLowerThreshold);
    if (!lower) {
        TRACE_DEBUG("%s", kind.lowerFailure);
        return 0;
    }
    const auto upper = ControlValue<std::uint16_t>(Tablet(cursor), Slot(cursor), control, EParameterIDUpperThreshold);
    if (!upper) {
        TRACE_DEBUG("%s", kind.upperFailure);
        return 0;
    }
    PutDword(output, *lower);
    PutDword(static_cast<BYTE*>(output) + kDwordSize, *upper);
    return kMarksSize;
}

UINT PressureResponse(std::int32_t cursor, LPVOID output, const PressureKind& kind)
{
    BYTE button = 0;
    if (PressureButton(cursor, &button, kind) == 0) {
        TRACE_DEBUG("%s", kind.responseButtonFailure);
        return 0;
    }
    const std::uint32_t points = kind.curvePoints(Tablet(cursor));
    if (points == 0) {
        TRACE_DEBUG("%s", kind.pointsFailure);
        return 0;
    }
    const UINT size = kDwordSize * points;
    if (output == nullptr)
        return size;
    ButtonTable table;
    if (!CreateWintabToOrvelaButtonTable(cursor, table)) {
        TRACE_DEBUG("%s", kind.responseTableFailure);
        return 0;
    }
    // Zeroed, and only a curve of exactly the record's size is taken.
    const std::unique_ptr<std::uint8_t[]> record(new (std::nothrow) std::uint8_t[kCurveRecordSize]());
    if (!record) {
        TRACE_DEBUG("%s", kind.noCurveRecord);
        return 0;
    }
    if (GetControlData(Tablet(cursor), Slot(cursor), table.entries[button], EParameterIDPressCurveWintab,
                       kCurveRecordSize, record.get()) != kCurveRecordSize) {
        TRACE_DEBUG("%s", kind.curveFailure);
        return 0;
    }
    const std::span<const std::uint8_t> curve(record.get(), kCurveRecordSize);
    for (std::uint32_t i = 0; i < points; ++i)
        PutDword(static_cast<BYTE*>(output) + kDwordSize * i, *qor::ReadLe<std::uint16_t>(curve, 2 + 2 * i));
    return size;
}

}  // namespace

UINT WTInfoCsrNPButton(std::int32_t cursor, LPVOID lpOutput) { return PressureButton(cursor, lpOutput, kNormal); }
UINT WTInfoCsrTPButton(std::int32_t cursor, LPVOID lpOutput) { return PressureButton(cursor, lpOutput, kTangent); }
UINT WTInfoCsrNPBtnMarks(std::int32_t cursor, LPVOID lpOutput) { return PressureMarks(cursor, lpOutput, kNormal); }
UINT WTInfoCsrTPBtnMarks(std::int32_t cursor, LPVOID lpOutput) { return PressureMarks(cursor, lpOutput, kTangent); }
UINT WTInfoCsrNPResponse(std::int32_t cursor, LPVOID lpOutput) { return PressureResponse(cursor, lpOutput, kNormal); }
UINT WTInfoCsrTPResponse(std::int32_t cursor, LPVOID lpOutput) { return PressureResponse(cursor, lpOutput, kTangent); }
