// A manager's button maps, pressure marks and response curves against the service core: the Sets
// they send and what the cursor category reads back afterwards.
#include <windows.h>

#include <array>

#include "include/wintab.h"
#include "info/info_categories.h"
#include "ops/operations.h"
#include "tests/unit/context_fixture.h"

namespace qor::test {
namespace {

using service::Fault;

// The static local makes the window on the first call and hands the same one to every later call.
// Its parent HWND_MESSAGE makes it a message-only window, so nothing appears on the screen.
HWND Window()
{
    static const HWND window = CreateWindowA("STATIC", "cursors", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return window;
}

// Keeps the Set requests in the order they were sent, so the Gets an operation makes on its way
// don't disturb the comparison. The log keeps growing until it is cleared, which is why tests that
// make several calls clear it in between.
std::vector<std::string> Sets()
{
    std::vector<std::string> sets;
    for (const std::string& line : Wire()) {
        if (line.starts_with("cmd=Set"))
            sets.push_back(line);
    }
    return sets;
}

// Builds the expected request for one button. Controls count from 1, and the value is four bytes
// with the function in the first: function 3 goes out as the bytes 3, 0, 0, 0.
std::string FunctionSet(const std::string& transducer, int control, std::uint8_t function)
{
    return "cmd=Set keys=" + transducer + ",11/0/" + std::to_string(control) + ",41/0/0 data=" +
           Hex({function, 0, 0, 0});
}

// A cursor number is the tablet times six plus the cursor's place on that tablet. Here 9 * 6 + 1 =
// 55, which the requests name as 2/0/9,4/2/1; the eraser, 56, becomes 2/0/9,4/2/2.
constexpr UINT kPen = 9 * 6 + 1;     // cursors.ini: Tip, Side (tangent pressure), Eraser
constexpr UINT kEraser = 9 * 6 + 2;  // its one control, Eraser, is its tip
// The cast through uintptr_t keeps the upper half zero in a 64-bit process, so this is the 32-bit
// form of the marker and differs there from (LPVOID)-1.
UINT* const kLeftAlone = reinterpret_cast<UINT*>(static_cast<std::uintptr_t>(0xFFFFFFFF));

class ManagerCursors : public LibraryServiceTest {
protected:
    // Opens the manager on first use and keeps it for the rest of the test; GoogleTest builds a
    // new fixture object for each test, so none inherits a handle. The tests choose their setup
    // before the first call, so that the manager belongs to the setup they go on to use.
    HMGR Manager()
    {
        if (m_manager == nullptr)
            m_manager = _WTMgrOpen(Window(), WT_DEFBASE);
        return m_manager;
    }
    HMGR m_manager = nullptr;
};

// Each system-button code of the table gives its function value, every other code 0; a puck of
// 40 controls maps only the table's 32 buttons.
TEST_F(ManagerCursors, TheButtonMapSetsEachButtonsFunctionFromItsSystemCode)
{
    UseSetup("mixed-tablets.ini");
    // The two arrays run in parallel: codes[i] is what button i + 1 is given and functions[i] what
    // must reach the wire. Codes 1, 16 and 17 all give 1, while near misses such as 3 and 18 give
    // 0. The closing run of 1s shows that a code may be repeated, each button still getting its
    // own Set.
    const std::array<std::uint8_t, 32> codes = {1, 16, 17, 7, 160, 167, 4, 144, 148, 2, 32, 34, 8, 176, 184, 5,
                                                128, 133, 0, 3, 6, 9, 18, 33, 129, 161, 255, 1, 1, 1, 1, 4};
    const std::array<std::uint8_t, 32> functions = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6,
                                                    6, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 3};
    // The logical map stays zero throughout, so the expected functions can come from the system
    // map alone.
    std::array<BYTE, 32> logical{};
    std::array<BYTE, 32> system{};
    std::copy(codes.begin(), codes.end(), system.begin());
    EXPECT_TRUE(_WTMgrCsrButtonMap(Manager(), 5 * 6 + 0, logical.data(), system.data()));
    // Comparing the whole list checks the order as well as the number: a Set for control 33 of the
    // puck would make the lists differ.
    std::vector<std::string> expected;
    for (int i = 0; i < 32; ++i)
        expected.push_back(FunctionSet("2/0/5,4/2/0", i + 1, functions[i]));
    EXPECT_EQ(Sets(), expected);
}

// The pen's last control, "Eraser", belongs to the eraser cursor: the pen maps two buttons, the
// eraser its one. The cursor category reads the new actions back.
TEST_F(ManagerCursors, APensTrailingEraserIsMappedWithTheEraserCursor)
{
    UseSetup("cursors.ini");
    BYTE logical[32] = {};
    // Three codes for a pen with two buttons. The first two become functions 3 and 4 on controls 1
    // and 2; the third has no button to go to, so it sends nothing and reads back as SBN_NONE.
    BYTE system[32] = {SBN_RCLICK, SBN_LDBLCLICK, SBN_MCLICK};
    Service().Log().Clear();
    EXPECT_TRUE(_WTMgrCsrButtonMap(Manager(), kPen, logical, system));
    EXPECT_EQ(Sets(), (std::vector<std::string>{FunctionSet("2/0/9,4/2/1", 1, 3), FunctionSet("2/0/9,4/2/1", 2, 4)}));
    // The category hands over all 32 entries whatever the number of buttons, so the buffer must
    // hold the full map.
    BYTE read[32] = {};
    ASSERT_EQ(WTInfoCsrCategory(kPen, CSR_SYSBTNMAP, read, 0), 32u);
    EXPECT_EQ(read[0], SBN_RCLICK);
    EXPECT_EQ(read[1], SBN_LDBLCLICK);
    EXPECT_EQ(read[2], SBN_NONE) << "the pen has two buttons";

    // The same map now goes to the eraser, whose indices start afresh: its control 1 takes
    // system[0], SBN_RCLICK, and not the third entry the pen left over. Clearing the log keeps the
    // pen's two Sets out of this comparison.
    Service().Log().Clear();
    EXPECT_TRUE(_WTMgrCsrButtonMap(Manager(), kEraser, logical, system));
    EXPECT_EQ(Sets(), std::vector<std::string>{FunctionSet("2/0/9,4/2/2", 1, 3)});
}

// Refused calls must send no Set at all, whereas a cursor that exists but has no buttons is a
// success with nothing to send.
TEST_F(ManagerCursors, TheButtonMapsRefusalsAndACursorWithoutButtons)
{
    UseSetup("mixed-tablets.ini");
    BYTE map[32] = {};
    // The manager is opened before the trace is emptied, so that whatever opening it writes can't
    // appear among the first case's lines.
    const HMGR manager = Manager();
    TakeTraceLines();
    // A null map is reported by the operation's own line alone. A missing transducer shows up in
    // the Get of its buttons, so the two lines of the service call come first and the operation's
    // line last.
    const struct {
        const char* what;
        UINT cursor;
        LPBYTE logical, system;
        BOOL result;
        std::vector<std::string> lines;
    } cases[] = {
        {"no logical map", 5 * 6 + 4, nullptr, map, FALSE, {"_WTMgrCsrButtonMap - NULL lpLogBtns_I\r\n"}},
        {"no system map", 5 * 6 + 4, map, nullptr, FALSE, {"_WTMgrCsrButtonMap - NULL lpSysBtns_I\r\n"}},
        {"no transducer", 1 * 6 + 5, map, map, FALSE,
         {"SimpleTAAEventCall - ActualTAAEventCall failed (71)\r\n", "SimpleTAAEventCall failed (EParameterIDButtons,Get)\r\n",
          "_WTMgrCsrButtonMap - CreateWintabToOrvelaButtonTable failed\r\n"}},
        {"a pen without controls", 2 * 6 + 1, map, map, TRUE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Service().Log().Clear();
        EXPECT_EQ(_WTMgrCsrButtonMap(manager, c.cursor, c.logical, c.system), c.result);
        EXPECT_EQ(TakeTraceLines(), c.lines);
        EXPECT_TRUE(Sets().empty());
    }
    // With valid maps the failure now comes from the Set itself. The zeroed map still serves,
    // because code 0 is sent as function 0 and so gives the fault a request to hit.
    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDFunction).Times(1));
    EXPECT_FALSE(_WTMgrCsrButtonMap(manager, 5 * 6 + 4, map, map));
    EXPECT_EQ(TakeTraceLines().back(), "SimpleTAAEventCall failed (EParameterIDFunction,Set)\r\n");
}

// Packed marks: the high-order word is the release mark. 0xFFFFFFFF leaves a pair alone.
TEST_F(ManagerCursors, PackedAndPointedMarksReachThePressureButtonsControls)
{
    UseSetup("cursors.ini");
    const HMGR manager = Manager();
    // Each pair is release mark first, press mark second. 100 is 0x64 and 200 is 0xC8, so the
    // packed form is 0x006400C8 and the wire, low byte first, carries 6400 and then C800.
    UINT normal[2] = {100, 200};
    UINT tangent[2] = {5, 15};
    UINT reversed[2] = {200, 100};
    // Control 1 is the tip and takes the normal pair, control 2 the wheel and takes the tangent
    // pair. The key appended to the prefix picks the mark: 42 for release, 43 for press.
    const std::string tip = "cmd=Set keys=2/0/9,4/2/1,11/0/1,";
    const std::string wheel = "cmd=Set keys=2/0/9,4/2/1,11/0/2,";
    // The calls are wrapped in functions so that they run inside the loop, after the log and trace
    // have been emptied. A refusal must cover both pairs: with a good normal pair and a reversed
    // tangent one, the tip's marks are not sent either, so both pairs have to be checked before
    // the first Set.
    const struct {
        const char* what;
        std::function<BOOL()> call;
        BOOL result;
        std::vector<std::string> sets;
        const char* line;
    } cases[] = {
        {"packed, both", [&] { return _WTMgrCsrPressureBtnMarks(manager, kPen, 0x006400C8, 0x0005000F); }, TRUE,
         {tip + "42/0/0 data=6400", tip + "43/0/0 data=C800", wheel + "42/0/0 data=0500", wheel + "43/0/0 data=0F00"},
         nullptr},
        {"packed, both left alone", [&] { return _WTMgrCsrPressureBtnMarks(manager, kPen, 0xFFFFFFFF, 0xFFFFFFFF); },
         TRUE, {}, nullptr},
        {"packed, release above press", [&] { return _WTMgrCsrPressureBtnMarks(manager, kPen, 0x00C80064, 0xFFFFFFFF); },
         FALSE, {}, "_WTMgrCsrPressureBtnMarks - wLowNormalMark >= wHighNormalMark\r\n"},
        {"packed, equal tangent marks", [&] { return _WTMgrCsrPressureBtnMarks(manager, kPen, 0xFFFFFFFF, 0x00050005); },
         FALSE, {}, "_WTMgrCsrPressureBtnMarks - wLowTangentMark >= wHighTangentMark\r\n"},
        {"pointed, the tip only", [&] { return _WTMgrCsrPressureBtnMarksEx(manager, kPen, normal, kLeftAlone); }, TRUE,
         {tip + "42/0/0 data=6400", tip + "43/0/0 data=C800"}, nullptr},
        {"pointed, the wheel only", [&] { return _WTMgrCsrPressureBtnMarksEx(manager, kPen, kLeftAlone, tangent); },
         TRUE, {wheel + "42/0/0 data=0500", wheel + "43/0/0 data=0F00"}, nullptr},
        {"pointed, {200, 100}", [&] { return _WTMgrCsrPressureBtnMarksEx(manager, kPen, reversed, tangent); }, FALSE,
         {}, "_WTMgrCsrPressureBtnMarksEx - wLowNormalMark >= wHighNormalMark\r\n"},
        {"pointed, tangent {200, 100}", [&] { return _WTMgrCsrPressureBtnMarksEx(manager, kPen, normal, reversed); },
         FALSE, {}, "_WTMgrCsrPressureBtnMarksEx - wLowTangentMark >= wHighTangentMark\r\n"},
        {"pointed, no normal pair", [&] { return _WTMgrCsrPressureBtnMarksEx(manager, kPen, nullptr, tangent); }, FALSE,
         {}, "_WTMgrCsrPressureBtnMarksEx - NULL dwNMarks_I\r\n"},
        {"pointed, no tangent pair", [&] { return _WTMgrCsrPressureBtnMarksEx(manager, kPen, normal, nullptr); },
         FALSE, {}, "_WTMgrCsrPressureBtnMarksEx - NULL dwTMarks_I\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Service().Log().Clear();
        TakeTraceLines();
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(Sets(), c.sets);
        // Cases without an expected line leave the trace uncompared; their result and Sets are
        // still checked.
        if (c.line != nullptr) {
            EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{c.line});
        }
    }
    // The refused cases that ran last must not have changed anything, so the tangent marks are
    // still 5 and 15 from the last accepted call. They are read as two 32-bit values, eight bytes,
    // release first.
    std::uint32_t marks[2] = {};
    ASSERT_EQ(WTInfoCsrCategory(kPen, CSR_TPBTNMARKS, marks, 0), 8u);
    EXPECT_EQ(marks[0], 5u);
    EXPECT_EQ(marks[1], 15u);
}

// Lays out the expected record: a 16-bit count, then room for 256 points of 16 bits, 2 + 2 * 256 =
// 514 bytes, all low byte first. A count of 100 starts it with 0x64, 0x00, and entries beyond the
// given points stay zero. The caller must pass no more than 256 points, since the last one fills
// bytes 512 and 513.
std::string CurveRecord(std::uint16_t count, const std::vector<std::uint16_t>& points)
{
    std::vector<std::uint8_t> bytes(514, 0);
    bytes[0] = static_cast<std::uint8_t>(count);
    bytes[1] = static_cast<std::uint8_t>(count >> 8);
    for (std::size_t i = 0; i < points.size(); ++i) {
        bytes[2 + 2 * i] = static_cast<std::uint8_t>(points[i]);
        bytes[3 + 2 * i] = static_cast<std::uint8_t>(points[i] >> 8);
    }
    return Hex(bytes);
}

// cursors.ini, tablet 9: pressure 0..1023 (256 points at most), tangent pressure 0..99. Points
// past the count go as 0 whatever the caller's array holds there, each point as its low 16 bits.
TEST_F(ManagerCursors, ResponseCurvesSendTheRecordOfTheDevicesPointCount)
{
    UseSetup("cursors.ini");
    // The high bits of 0x70000 must be lost on the way: point 1 is 0x70004 in the array and 4 in
    // the record, and the last is sent as 255 * 4 = 1020.
    std::vector<UINT> normal(256);
    std::vector<std::uint16_t> normalSent(256);
    for (std::size_t i = 0; i < normal.size(); ++i) {
        normal[i] = 0x70000 + static_cast<UINT>(i * 4);
        normalSent[i] = static_cast<std::uint16_t>(i * 4);
    }
    // Only the first 100 entries get real points, falling from 99 to 0. The other 156 keep 0xBEEF,
    // which would show up in the record if the operation copied past the device's count.
    std::vector<UINT> tangent(256, 0xBEEF);
    std::vector<std::uint16_t> tangentSent(100);
    for (std::size_t i = 0; i < tangentSent.size(); ++i)
        tangent[i] = tangentSent[i] = static_cast<std::uint16_t>(99 - i);
    EXPECT_TRUE(_WTMgrCsrPressureResponse(nullptr, kPen, normal.data(), tangent.data())) << "no manager is asked for";
    EXPECT_EQ(Sets(), (std::vector<std::string>{
                          "cmd=Set keys=2/0/9,4/2/1,11/0/1,44/0/0 data=" + CurveRecord(256, normalSent),
                          "cmd=Set keys=2/0/9,4/2/1,11/0/2,44/0/0 data=" + CurveRecord(100, tangentSent)}));
    // Reading back widens each point to 32 bits, so 100 points take 400 bytes.
    std::vector<std::uint32_t> read(100);
    ASSERT_EQ(WTInfoCsrCategory(kPen, CSR_TPRESPONSE, read.data(), 0), 400u);
    EXPECT_EQ(read, std::vector<std::uint32_t>(tangentSent.begin(), tangentSent.end()));

    Service().Log().Clear();
    EXPECT_TRUE(_WTMgrCsrPressureResponse(nullptr, kPen, kLeftAlone, kLeftAlone));
    EXPECT_TRUE(Sets().empty());
    // This cursor has a transducer, so the call succeeds and merely finds no button to send a
    // curve to. A cursor with no transducer is refused instead.
    EXPECT_TRUE(_WTMgrCsrPressureResponse(nullptr, 9 * 6 + 4, normal.data(), tangent.data()))
        << "pressure buttons that name no button of the pen";
    EXPECT_TRUE(Sets().empty());
}

// (LPVOID)-1 leaves a curve or a pair of marks alone, and code written for 32 bits passes it as
// 0xFFFFFFFF: a 64-bit process takes either form so, and reads neither (each would fault).
TEST_F(ManagerCursors, EitherFormOfTheLeaveAlonePointerIsNeverRead)
{
    UseSetup("cursors.ini");
    const HMGR manager = Manager();
    UINT normal[2] = {100, 200};
    // The curve is passed without a length, so the array must hold as many points as the device
    // may ask for, here 256.
    std::vector<UINT> curve(256, 7);
    // In a 64-bit process the first form has all 64 bits set and the second only the lower 32; in
    // a 32-bit one they are the same pointer.
    const struct {
        const char* what;
        UINT* pointer;
    } forms[] = {
        {"(LPVOID)-1", reinterpret_cast<UINT*>(static_cast<std::intptr_t>(-1))},
        {"0xFFFFFFFF", reinterpret_cast<UINT*>(std::uintptr_t{0xFFFFFFFF})},
    };
    const std::string tip = "cmd=Set keys=2/0/9,4/2/1,11/0/1,";
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        Service().Log().Clear();
        EXPECT_TRUE(_WTMgrCsrPressureBtnMarksEx(manager, kPen, form.pointer, form.pointer));
        EXPECT_TRUE(_WTMgrCsrPressureResponse(nullptr, kPen, form.pointer, form.pointer));
        EXPECT_TRUE(Sets().empty());
        // Mixing a real pair with the marker shows that it skips its own side only: the tip's
        // marks go out and the wheel gets nothing.
        EXPECT_TRUE(_WTMgrCsrPressureBtnMarksEx(manager, kPen, normal, form.pointer));
        EXPECT_EQ(Sets(), (std::vector<std::string>{tip + "42/0/0 data=6400", tip + "43/0/0 data=C800"}));
        Service().Log().Clear();
        EXPECT_TRUE(_WTMgrCsrPressureResponse(nullptr, kPen, curve.data(), form.pointer));
        const std::vector<std::string> sets = Sets();
        ASSERT_EQ(sets.size(), 1u) << "the tip's curve alone";
        // rfind with position 0 can match only at the start, so this checks the prefix and leaves
        // the record's bytes out of the comparison.
        EXPECT_EQ(sets[0].rfind(tip + "44/0/0 data=", 0), 0u);
    }
}

TEST_F(ManagerCursors, AResponseCurveIsRefusedWithoutCurvesOrAButtonTable)
{
    UseSetup("cursors.ini");
    UINT curve[256] = {};
    // A null curve is an error and not another way to leave a curve alone; that takes the marker
    // pointer. Cursor 9 * 6 + 3 = 57 has no transducer, so no button table can be made for it.
    const struct {
        const char* what;
        UINT cursor;
        UINT* normal;
        UINT* tangent;
        const char* line;
    } cases[] = {
        {"no normal curve", kPen, nullptr, curve, "_WTMgrCsrPressureResponse - NULL lpNormalCurve_O\r\n"},
        {"no tangent curve", kPen, curve, nullptr, "_WTMgrCsrPressureResponse - NULL lpTangentCurve_O\r\n"},
        {"no transducer", 9 * 6 + 3, curve, curve,
         "_WTMgrCsrPressureResponse - CreateWintabToOrvelaButtonTable failed\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TakeTraceLines();
        EXPECT_FALSE(_WTMgrCsrPressureResponse(nullptr, c.cursor, c.normal, c.tangent));
        EXPECT_EQ(TakeTraceLines().back(), c.line);
    }
    // The tip's curve is sent first, so the single fault hits it. The trace line therefore ends in
    // "tip", joined to the bracket without a space, and the comparison depends on that exact text.
    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDPressCurveWintab).Times(1));
    EXPECT_FALSE(_WTMgrCsrPressureResponse(nullptr, kPen, curve, curve));
    EXPECT_EQ(TakeTraceLines().back(), "SimpleTAAEventCall failed (EParameterIDPressCurveWintab,Set)tip\r\n");
}

}  // namespace
}  // namespace qor::test
