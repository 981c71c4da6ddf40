// Wintab buttons to service controls, and the pressure marks a manager sets through them.
#include <windows.h>

#include <algorithm>

#include "access/button_table.h"
#include "link/event_packet.h"
#include "link/request_path.h"
#include "ops/pressure_marks.h"
#include "service/request_log.h"
#include "tests/unit/library_service.h"

namespace qor::test {
namespace {

using service::Fault;

// Limits the count to the table's size, so a wrong count shows up as a failed comparison and not
// as a read past the array.
std::vector<std::uint16_t> Entries(const ButtonTable& table)
{
    return {table.entries.begin(), table.entries.begin() + std::min<std::size_t>(table.count, kButtonTableSize)};
}

std::vector<std::uint16_t> OneTo(std::uint16_t n)
{
    std::vector<std::uint16_t> entries(n);
    for (std::uint16_t i = 0; i < n; ++i)
        entries[i] = static_cast<std::uint16_t>(i + 1);
    return entries;
}

class ButtonTables : public LibraryServiceTest {};

// Cursor numbers are written as tablet * 6 + cursor on that tablet, so 5 * 6 + 4 = 34 is cursor 4
// of tablet 5. That pen has three controls, the last named ERASER, and its table keeps only 1 and
// 2.
TEST_F(ButtonTables, APensTrailingEraserBelongsToTheEraserCursor)
{
    UseSetup("mixed-tablets.ini");
    const struct {
        const char* what;
        std::int32_t cursor;
        std::vector<std::uint16_t> entries;
    } cases[] = {
        {"a puck of 40 buttons: the table holds 32", 5 * 6 + 0, OneTo(32)},
        {"a pen whose last control is ERASER", 5 * 6 + 4, {1, 2}},
        {"its eraser, whose last control is Eraser", 5 * 6 + 5, {2}},
        {"a pen without controls", 2 * 6 + 1, {}},
        {"an eraser without controls", 2 * 6 + 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonTable table;
        // A count no table can have, so the cases without controls prove that the call writes 0
        // and does not just leave the field alone.
        table.count = 0xBEEF;
        ASSERT_TRUE(CreateWintabToOrvelaButtonTable(c.cursor, table));
        EXPECT_EQ(table.count, c.entries.size());
        EXPECT_EQ(Entries(table), c.entries);
    }
    UseSetup("two-tablets.ini");
    ButtonTable sketch;
    ASSERT_TRUE(CreateWintabToOrvelaButtonTable(7 * 6 + 1, sketch));
    EXPECT_EQ(Entries(sketch), OneTo(2)) << "a pen whose last control is not an eraser keeps it";
}

// Only the last control's name is asked, and a cursor without buttons has none to ask.
TEST_F(ButtonTables, TheNameTestAsksForTheLastControlOnly)
{
    UseSetup("mixed-tablets.ini");
    ButtonTable table;
    ASSERT_TRUE(CreateWintabToOrvelaButtonTable(5 * 6 + 4, table));
    auto requests = Requests();
    // One request for the buttons and one for a name. The name request carries control 3, the last
    // one, though the finished table holds only 1 and 2.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].request.chain[2].identifier, EObjectIDControl);
    EXPECT_EQ(requests[1].request.chain[2].value, 3u);

    // Drops the first call's two requests, so that the count below belongs to the second call
    // alone.
    Service().Log().Clear();
    ASSERT_TRUE(CreateWintabToOrvelaButtonTable(2 * 6 + 1, table));
    EXPECT_EQ(Requests().size(), 1u);
}

// Cursor 1 * 6 + 5 = 11 makes the request for the buttons fail. The call must pass that on as
// false, with the failed request as the last trace line.
TEST_F(ButtonTables, ACursorWithoutATransducerHasNoTable)
{
    ButtonTable table;
    EXPECT_FALSE(CreateWintabToOrvelaButtonTable(1 * 6 + 5, table));
    EXPECT_EQ(TakeTraceLines().back(), "SimpleTAAEventCall failed (EParameterIDButtons,Get)\r\n");
}

TEST_F(ButtonTables, AnEraserNamedSoInAnyCase)
{
    UseSetup("mixed-tablets.ini");
    EXPECT_TRUE(IsButtonTheEraser(5, 4, 3));   // "ERASER"
    EXPECT_FALSE(IsButtonTheEraser(5, 4, 2));  // "Side Switch"
    // Has to stay the last of the three calls: the trace check below looks at the last line, which
    // this failed name request writes.
    EXPECT_FALSE(IsButtonTheEraser(5, 4, 4));  // no such control
    EXPECT_EQ(TakeTraceLines().back(), "IsButtonTheEraser - GetButtonName failed\r\n");
}

// Widens the 32-bit value without a sign before it becomes a pointer-sized handle.
HMGR Manager(std::uint32_t value) { return reinterpret_cast<HMGR>(static_cast<std::uintptr_t>(value)); }

// Sends a Create whose 16-byte record serves as the buffer for the answer too. The handle is in
// bytes 4 and 5, low byte first, so 34 12 reads as 0x1234. An answer of another size gives 0.
std::uint32_t CreateManager()
{
    std::uint8_t record[16] = {};
    CEventPacket packet(sizeof record, record);
    packet.AddKey(EObjectIDTAA, 0, 0).AddKey(EParameterIDTAAIFManager, 0, 0);
    packet.Command = ECommand::Create;
    packet.SetData(sizeof record, record);
    return SimpleTAAEventCall(packet) == sizeof record ? static_cast<std::uint32_t>(record[4] | record[5] << 8) : 0;
}

TEST_F(ButtonTables, PressureMarksNeedAKnownManagerAndAButtonTable)
{
    EXPECT_FALSE(SetPressureMarks(nullptr, 7, 10, 20, 10, 20));
    const std::vector<std::string> noManager = {"IsValidMgrHandle - NULL hMgr_I\r\n",
                                                "SetPressureMarks - Invalid Mgr handle\r\n"};
    EXPECT_EQ(TakeTraceLines(), noManager);

    const HMGR manager = Manager(CreateManager());
    EXPECT_FALSE(SetPressureMarks(manager, 0 * 6 + 5, 10, 20, 10, 20));
    EXPECT_EQ(TakeTraceLines().back(), "SetPressureMarks - CreateWintabToOrvelaButtonTable failed\r\n");
    EXPECT_TRUE(SetPressureMarks(manager, 0 * 6 + 1, 65535, 0, 65535, 0));
}

// "cmd=… keys=… data=…" of the Sets sent since the log was cleared.
std::vector<std::string> ThresholdSets()
{
    std::vector<std::string> sets;
    for (const service::RequestRecord& record : Requests()) {
        if (record.request.command != ECommand::Set)
            continue;
        const std::string line = service::FormatRecord(record);
        const auto command = line.find("cmd=");
        // substr takes a length, so the start is subtracted from the end. The cut falls before the
        // space of " status=", and the texts compare without the outcome.
        sets.push_back(line.substr(command, line.find(" status=") - command));
    }
    return sets;
}

// cursors.ini: the pen of tablet 9 presses control 1 by normal and control 2 by tangent pressure;
// its eraser's one button is its tip; the other pen's pressure buttons name none of its controls.
TEST_F(ButtonTables, PressureMarksGoToTheControlsOfThePressureButtons)
{
    // Each mark travels as two bytes, low byte first: 100 is 0x64 and appears as 6400, 200 as
    // C800. Within a button the low mark (parameter 42) goes before the high mark (43), and normal
    // pressure goes before tangent pressure.
    UseSetup("cursors.ini");
    const HMGR manager = Manager(CreateManager());
    const struct {
        const char* what;
        UINT cursor, normalLow, normalHigh, tangentLow, tangentHigh;
        std::vector<std::string> sets;
    } cases[] = {
        {"both buttons", 9 * 6 + 1, 100, 200, 5, 15,
         {"cmd=Set keys=2/0/9,4/2/1,11/0/1,42/0/0 data=6400", "cmd=Set keys=2/0/9,4/2/1,11/0/1,43/0/0 data=C800",
          "cmd=Set keys=2/0/9,4/2/1,11/0/2,42/0/0 data=0500", "cmd=Set keys=2/0/9,4/2/1,11/0/2,43/0/0 data=0F00"}},
        {"a low mark of 65535 leaves the tip alone", 9 * 6 + 1, 65535, 200, 6, 16,
         {"cmd=Set keys=2/0/9,4/2/1,11/0/2,42/0/0 data=0600", "cmd=Set keys=2/0/9,4/2/1,11/0/2,43/0/0 data=1000"}},
        {"the eraser's tip", 9 * 6 + 2, 30, 0x10040, 1, 2,
         {"cmd=Set keys=2/0/9,4/2/2,11/0/1,42/0/0 data=1E00", "cmd=Set keys=2/0/9,4/2/2,11/0/1,43/0/0 data=4000"}},
        {"no pressure button", 9 * 6 + 4, 1, 2, 3, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a case would also see the Sets of the cases before it.
        Service().Log().Clear();
        EXPECT_TRUE(SetPressureMarks(manager, c.cursor, c.normalLow, c.normalHigh, c.tangentLow, c.tangentHigh));
        EXPECT_EQ(ThresholdSets(), c.sets);
    }
}

TEST_F(ButtonTables, AMarkTheServiceRefusesEndsTheCall)
{
    UseSetup("cursors.ini");
    const HMGR manager = Manager(CreateManager());
    // Only requests for the upper threshold are refused, so the low mark before it goes through.
    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDUpperThreshold));
    Service().Log().Clear();
    EXPECT_FALSE(SetPressureMarks(manager, 9 * 6 + 1, 100, 200, 5, 15));
    EXPECT_EQ(TakeTraceLines().back(), "SimpleTAAEventCall failed (EParameterIDUpperThreshold,Set)tip\r\n");
    // The refused Set is logged as well: the low mark and the refused high mark make two of the
    // four Sets that "both buttons" sends.
    EXPECT_EQ(ThresholdSets().size(), 2u) << "the low mark stays set, the wheel is not tried";
}

}  // namespace
}  // namespace qor::test
