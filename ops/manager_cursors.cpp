// A manager's changes to a cursor: what its buttons do, where its pressure buttons trigger and
// their response curves, each written to the service control behind the Wintab button.
#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "access/button_table.h"
#include "access/cursor_numbers.h"
#include "access/device_counts.h"
#include "access/handles.h"
#include "diag/trace.h"
#include "link/event_packet.h"
#include "link/image_bytes.h"
#include "link/request_path.h"
#include "ops/operations.h"
#include "ops/pressure_marks.h"

using qor::kStatusRequestFailed;

namespace {

// This marks a whole packed argument as "leave alone"; kMarksLeftAlone is what then stands for
// each of its two marks in the call to SetPressureMarks.
constexpr UINT kNoMarks = 0xFFFFFFFF;
constexpr std::uint32_t kMarksLeftAlone = 0xFFFF;

// The service's function value for each Wintab system-button code; codes not listed give 0.
struct ButtonFunction {
    BYTE code;
    std::uint32_t function;
};

// Several codes share one function, so the mapping cannot be turned back into a unique code.
constexpr ButtonFunction kButtonFunctions[] = {
    {1, 1}, {16, 1}, {17, 1},     //
    {7, 2}, {160, 2}, {167, 2},   //
    {4, 3}, {144, 3}, {148, 3},   //
    {2, 4}, {32, 4}, {34, 4},     //
    {8, 5}, {176, 5}, {184, 5},   //
    {5, 6}, {128, 6}, {133, 6},
};

constexpr std::uint32_t FunctionOf(BYTE code)
{
    for (const ButtonFunction& entry : kButtonFunctions) {
        if (entry.code == code)
            return entry.function;
    }
    return 0;
}

static_assert(FunctionOf(3) == 0 && FunctionOf(17) == 1 && FunctionOf(133) == 6);

// The curve record: a 16-bit count and 256 16-bit points, those past the count sent as 0.
constexpr std::uint32_t kCurveRecordSize = 514;
// The record size follows from this: 2 bytes of count plus 256 × 2 bytes of points make 514, so
// both constants must change together.
constexpr std::uint32_t kCurvePoints = 256;

std::uintptr_t PointerValue(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

// The pointer (LPVOID)-1 leaves its curve or its marks alone. A 64-bit application may also pass
// the 32-bit form 0xFFFFFFFF, as code written for 32 bits does: either is never dereferenced.
bool LeftAlone(const void* pointer)
{
    return PointerValue(pointer) == UINTPTR_MAX || PointerValue(pointer) == 0xFFFFFFFF;
}

// Command Set of one value of the control behind a Wintab button.
bool SetControlValue(const CursorSlot& cursor, std::uint16_t control, std::int32_t parameter,
                     std::span<const std::uint8_t> value)
{
    // The keys narrow from tablet to transducer to control to the value itself. Cursor 13, for
    // example, is addressed as tablet 2, slot 1.
    CEventPacket packet;
    packet.AddKey(EObjectIDTablet, static_cast<std::uint32_t>(cursor.tablet), 0)
        .AddKey(EObjectIDTransducer, static_cast<std::uint32_t>(cursor.slot), qor::kAddressBySlot)
        .AddKey(EObjectIDControl, control, 0)
        .AddKey(parameter, 0, 0);
    packet.Command = ECommand::Set;
    packet.SetData(static_cast<std::uint32_t>(value.size()), value.data());
    return SimpleTAAEventCall(packet) != kStatusRequestFailed;
}

// What differs between the normal (tip) and the tangent (wheel) curve.
struct CurveKind {
    UINT buttonItem;  // CSR_NPBUTTON or CSR_TPBUTTON
    // Gives the number of curve points for a device; 0 is treated as failure.
    std::uint32_t (*points)(std::uint16_t device);
    const char* noPoints;
    const char* setFailure;
};

constexpr CurveKind kNormalCurve = {
    CSR_NPBUTTON, GetNumberNPressureElements, "_WTMgrCsrPressureResponse - GetNumberNPressureElements 0\r\n",
    "SimpleTAAEventCall failed (EParameterIDPressCurveWintab,Set)tip\r\n"};
constexpr CurveKind kTangentCurve = {
    CSR_TPBUTTON, GetNumberTPressureElements, "_WTMgrCsrPressureResponse - GetNumberTPressureElements 0\r\n",
    "SimpleTAAEventCall failed (EParameterIDPressCurveWintab,Set)wheel\r\n"};

// The curve of one pressure button, when the cursor has that button and the curve is given.
bool SetCurve(UINT cursor, const ButtonTable& table, const UINT* curve, const CurveKind& kind)
{
    // A missing button or a curve left alone counts as success, so the caller goes on to the other
    // curve. This test also has to come before control is dereferenced and before the curve is
    // read, since a left-alone pointer is not an address to read from.
    const std::optional<std::uint16_t> control = PressureButtonControl(cursor, table, kind.buttonItem);
    if (!control || LeftAlone(curve))
        return true;
    const CursorSlot split = SplitCursorIndex(static_cast<std::int32_t>(cursor));
    const std::uint32_t points = kind.points(static_cast<std::uint16_t>(split.tablet));
    if (points == 0) {
        TRACE_DEBUG("%s", kind.noPoints);
        return false;
    }
    // The trailing parentheses zero the record, which is what makes the points past the count go
    // out as 0. With nothrow, a failed allocation becomes a traced refusal instead of an exception
    // passing through the Wintab call.
    const std::unique_ptr<std::uint8_t[]> record(new (std::nothrow) std::uint8_t[kCurveRecordSize]());
    if (!record) {
        TRACE_DEBUG("_WTMgrCsrPressureResponse - NULL pwPressureArray\r\n");
        return false;
    }
    const std::span<std::uint8_t> bytes(record.get(), kCurveRecordSize);
    // A device reporting 1024 points still gets only the first 256 of the curve, and one reporting
    // 100 gets 100. The caller's array must hold at least this many values, as its length is not
    // passed in. The last possible point lands at offset 2 + 2 × 255 = 512, the final two bytes of
    // the record.
    const std::uint32_t count = points < kCurvePoints ? points : kCurvePoints;
    qor::WriteLe<std::uint16_t>(bytes, 0, static_cast<std::uint16_t>(count));
    for (std::uint32_t i = 0; i < count; ++i)
        qor::WriteLe<std::uint16_t>(bytes, 2 + 2 * i, static_cast<std::uint16_t>(curve[i]));
    if (!SetControlValue(split, *control, EParameterIDPressCurveWintab, bytes)) {
        TRACE_DEBUG("%s", kind.setFailure);
        return false;
    }
    return true;
}

// A packed mark value: the high-order word is the release mark, the low-order word the press mark.
struct Marks {
    // The release mark, which must lie below the press mark. The defaults of both members together
    // mean that the marks stay as they are.
    UINT low = kMarksLeftAlone;
    UINT high = kMarksLeftAlone;
};

}  // namespace

BOOL _WTMgrCsrButtonMap(HMGR hMgr, UINT wCursor, LPBYTE lpLogBtns, LPBYTE lpSysBtns)
{
    if (!IsValidMgrHandle(hMgr)) {
        TRACE_DEBUG("_WTMgrCsrButtonMap - Invalid hMgr_I\r\n");
        return FALSE;
    }
    if (lpLogBtns == nullptr) {
        TRACE_DEBUG("_WTMgrCsrButtonMap - NULL lpLogBtns_I\r\n");
        return FALSE;
    }
    if (lpSysBtns == nullptr) {
        TRACE_DEBUG("_WTMgrCsrButtonMap - NULL lpSysBtns_I\r\n");
        return FALSE;
    }
    // The same cursor number is used twice: split, it addresses the service, and whole, it selects
    // the button table.
    const CursorSlot split = SplitCursorIndex(static_cast<std::int32_t>(wCursor));
    ButtonTable table;
    if (!CreateWintabToOrvelaButtonTable(static_cast<std::int32_t>(wCursor), table)) {
        TRACE_DEBUG("_WTMgrCsrButtonMap - CreateWintabToOrvelaButtonTable failed\r\n");
        return FALSE;
    }
    // The table never counts more than its entries.
    for (std::uint16_t i = 0; i < table.count && i < kButtonTableSize; ++i) {
        // The index is the Wintab button and the table entry the control behind it, so lpSysBtns
        // must hold at least table.count codes. Code 17 gives function 1, sent as the bytes 1, 0,
        // 0, 0; an unlisted code is still written, as 0.
        std::uint8_t function[4] = {};
        qor::WriteLe<std::uint32_t>(function, 0, FunctionOf(lpSysBtns[i]));
        // The first refusal ends the loop, and buttons before it keep their new function.
        if (!SetControlValue(split, table.entries[i], EParameterIDFunction, function)) {
            TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDFunction,Set)\r\n");
            return FALSE;
        }
    }
    return TRUE;
}

BOOL _WTMgrCsrPressureBtnMarks(HMGR hMgr, UINT wCsr, DWORD lpNMarks, DWORD lpTMarks)
{
    // 0x00200080 unpacks to low 32 and high 128.
    const auto unpack = [](DWORD packed) {
        return packed == kNoMarks ? Marks{} : Marks{packed >> 16, packed & 0xFFFF};
    };
    const Marks normal = unpack(lpNMarks);
    // Equal marks are refused too. The second condition is needed because the left-alone value
    // unpacks to two equal marks and would otherwise fail the comparison.
    if (normal.low >= normal.high && lpNMarks != kNoMarks) {
        TRACE_DEBUG("_WTMgrCsrPressureBtnMarks - wLowNormalMark >= wHighNormalMark\r\n");
        return FALSE;
    }
    const Marks tangent = unpack(lpTMarks);
    if (tangent.low >= tangent.high && lpTMarks != kNoMarks) {
        TRACE_DEBUG("_WTMgrCsrPressureBtnMarks - wLowTangentMark >= wHighTangentMark\r\n");
        return FALSE;
    }
    // Both pairs have been checked by now, so a bad tangent pair is refused before the normal
    // marks are sent.
    return SetPressureMarks(hMgr, wCsr, normal.low, normal.high, tangent.low, tangent.high);
}

BOOL _WTMgrCsrPressureBtnMarksEx(HMGR hMgr, UINT wCsr, UINT* lpNMarks, UINT* lpTMarks)
{
    if (lpNMarks == nullptr) {
        TRACE_DEBUG("_WTMgrCsrPressureBtnMarksEx - NULL dwNMarks_I\r\n");
        return FALSE;
    }
    if (lpTMarks == nullptr) {
        TRACE_DEBUG("_WTMgrCsrPressureBtnMarksEx - NULL dwTMarks_I\r\n");
        return FALSE;
    }
    // The pair is read low mark first. A left-alone pointer must be recognised before it is
    // indexed, as it passes the null checks above.
    const auto read = [](const UINT* pair) { return LeftAlone(pair) ? Marks{} : Marks{pair[0], pair[1]}; };
    const Marks normal = read(lpNMarks);
    // The exemption depends on the pointer, not on the values: a real pair holding 0xFFFF twice is
    // refused as equal.
    if (!LeftAlone(lpNMarks) && normal.low >= normal.high) {
        TRACE_DEBUG("_WTMgrCsrPressureBtnMarksEx - wLowNormalMark >= wHighNormalMark\r\n");
        return FALSE;
    }
    const Marks tangent = read(lpTMarks);
    if (!LeftAlone(lpTMarks) && tangent.low >= tangent.high) {
        TRACE_DEBUG("_WTMgrCsrPressureBtnMarksEx - wLowTangentMark >= wHighTangentMark\r\n");
        return FALSE;
    }
    return SetPressureMarks(hMgr, wCsr, normal.low, normal.high, tangent.low, tangent.high);
}

BOOL _WTMgrCsrPressureResponse(HMGR, UINT wCsr, UINT* lpNResp, UINT* lpTResp)
{
    if (lpNResp == nullptr) {
        TRACE_DEBUG("_WTMgrCsrPressureResponse - NULL lpNormalCurve_O\r\n");
        return FALSE;
    }
    if (lpTResp == nullptr) {
        TRACE_DEBUG("_WTMgrCsrPressureResponse - NULL lpTangentCurve_O\r\n");
        return FALSE;
    }
    // One table serves both curves, as they belong to the same cursor.
    ButtonTable table;
    if (!CreateWintabToOrvelaButtonTable(static_cast<std::int32_t>(wCsr), table)) {
        TRACE_DEBUG("_WTMgrCsrPressureResponse - CreateWintabToOrvelaButtonTable failed\r\n");
        return FALSE;
    }
    // The tangent curve is tried only after the normal one succeeded; if it then fails, the normal
    // curve stays written although the answer is FALSE.
    return SetCurve(wCsr, table, lpNResp, kNormalCurve) && SetCurve(wCsr, table, lpTResp, kTangentCurve) ? TRUE
                                                                                                       : FALSE;
}
