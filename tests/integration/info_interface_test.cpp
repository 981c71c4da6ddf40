// WTInfo against tablet-sim in another process: the dispatch, the interface and the status
// categories, item by item and as whole records, narrow and wide.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/integration/info_processes.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

// Checks the interface category, the status category and the dispatch in front of them. Each test
// starts a simulator, then a client process that calls WTInfo, and compares three things: the
// bytes written, the requests the simulator received, and the traces the library left. Faults set
// by simulator command make one parameter fail or answer with another length; they stay in force
// until cleared, so tests that go on afterwards clear them first. Status values come from contexts
// that a test has to create through EventEx before it asks for them.
constexpr unsigned kInterface = 1;
constexpr unsigned kStatus = 2;
const std::string kWintabId = "Orvela Qor Wintab";

class Info : public ::testing::Test {
protected:
    Info() { m_settings.Dword(L"TraceToDebugOut", 1); }
    ScopedSettings m_settings;
};

// The interface items of two tablets, both switched on.
std::vector<Bytes> InterfaceItems()
{
    // In item order, 1 to 10; only the first is a string, so only it differs between narrow and
    // wide. The 12 cursors are 2 tablets times 6.
    return {Text(kWintabId), Le16(0x0104), Le16(0x0105), Le32(2), Le32(12), Le32(128), Le32(0xC00F),
            Le32(172), Le32(5), Le32(16)};
}

TEST_F(Info, InterfaceItemsAndTheirWholeRecord)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    const std::vector<Bytes> items = InterfaceItems();
    const unsigned nullSizes[] = {255, 2, 2, 4, 4, 4, 4, 4, 4, 4};
    Bytes record;
    for (unsigned index = 1; index <= items.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(client.A(kInterface, index), Wrote(items[index - 1]));
        EXPECT_EQ(client.NullA(kInterface, index), nullSizes[index - 1]);
        record.insert(record.end(), items[index - 1].begin(), items[index - 1].end());
    }
    // The name is 17 characters and a terminator, so the record is 18 + 2 + 2 + 7 * 4 = 50 bytes,
    // less than the size answered for a null output.
    EXPECT_EQ(client.A(kInterface, 0), Wrote(record)) << "the id at its real length, the rest after it";
    // A null output counts the name at its full room: 255 + 32 = 287 narrow and 510 + 32 = 542
    // wide.
    EXPECT_EQ(client.NullA(kInterface, 0), 287u);
    EXPECT_EQ(client.NullW(kInterface, 0), 542u);
    EXPECT_EQ(client.NullW(kInterface, 1), 510u);
    EXPECT_EQ(client.W(kInterface, 1), Wrote(Wide(kWintabId)));
    Bytes wideRecord = Wide(kWintabId);
    for (std::size_t i = 1; i < items.size(); ++i)
        wideRecord.insert(wideRecord.end(), items[i].begin(), items[i].end());
    EXPECT_EQ(client.W(kInterface, 0), Wrote(wideRecord));
    EXPECT_EQ(client.A(kInterface, 11), Failed());
}

// IFC_NDEVICES counts what the service counts in mode 1 (the tablets switched on), the cursors
// six per tablet of mode 0. The process's first request asks the service's version.
TEST_F(Info, TheCountKeyCarriesTheCountModeOfItsItem)
{
    TabletSim sim(SetupOption(L"odd-tablet.ini"));
    InfoClient client;
    // The tablet is listed but not switched on, so the device count is 0 while the cursor count is
    // still 1 * 6.
    EXPECT_EQ(client.A(kInterface, 4), Wrote(Le32(0)));
    EXPECT_EQ(client.A(kInterface, 5), Wrote(Le32(6)));
    EXPECT_EQ(client.A(kInterface, 6), Wrote(Le32(128)));
    EXPECT_EQ(client.A(kInterface, 10), Wrote(Le32(16)));
    // The whole wire is compared, so the order of the four calls above matters. Key 28 carries the
    // mode in its middle number: 28/1/2 for the devices, 28/0/2 for the cursors.
    const std::vector<std::string> wire = {
        "cmd=Get keys=1/0/0,219/0/0 data=",
        "cmd=Get keys=1/0/0,28/1/2 data=",
        "cmd=Get keys=1/0/0,28/0/2 data=",
        "cmd=Get keys=2/0/0,12/0/0,47/0/5 data=",
        "cmd=Get keys=14/0/0,34/0/47 data=",
    };
    EXPECT_EQ(Wire(sim), wire);
}

TEST_F(Info, ItemsThatNeverAskTheService)
{
    TabletSim sim;
    InfoClient client;
    EXPECT_EQ(client.A(kInterface, 8), Wrote(Le32(172)));
    EXPECT_EQ(client.A(kInterface, 9), Wrote(Le32(5)));
    EXPECT_EQ(client.A(kStatus, 3), Wrote(Le32(200)));
    EXPECT_EQ(client.A(kStatus, 6), Wrote(Le32(1)));
    // Eight status items of 4 bytes each; none is a string, so the wide size is the same.
    EXPECT_EQ(client.NullA(kStatus, 0), 32u);
    EXPECT_EQ(client.NullW(kStatus, 0), 32u);
    // Not even the version request that opens a process's traffic is sent, so these items answer
    // without the service.
    EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(Info, UnknownCategoriesAnswerNothing)
{
    TabletSim sim;
    InfoClient client;
    // The trace prints the category as a signed number, so 0xFFFFFFFF must appear as -1; the cast
    // below builds the same text.
    for (const unsigned category : {5u, 98u, 600u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(category);
        EXPECT_EQ(client.A(category, 1), Failed());
        EXPECT_TRUE(Contains(client.TakeDebugStrings(), "Unknown Category " + std::to_string(static_cast<int>(category)) + "\r\n"));
    }
    EXPECT_TRUE(sim.Requests().empty());
}

// Category 0 asks the service whether it answers at all before it sums cursor 0's sizes.
TEST_F(Info, TheLargestRecordSizeNeedsTheServicesVersionItem)
{
    TabletSim sim;
    InfoClient client;
    // The size itself is not checked here; the call is made for the requests it leaves on the
    // wire.
    client.NullA(0, 0);
    // Then the cursor items that look their buttons up even for a size (on tablet key 0).
    const auto wire = Wire(sim);
    const auto version = std::find(wire.begin(), wire.end(), "cmd=Get keys=14/0/0,30/0/0 data=");
    ASSERT_NE(version, wire.end());
    // Nothing about tablet 0 may be asked before the version item, or a service that does not
    // answer would be asked for cursor data first.
    EXPECT_TRUE(std::none_of(wire.begin(), version, [](const std::string& line) {
        return line.find("keys=2/0/0,") != std::string::npos;
    }));
    EXPECT_NE(std::find(version, wire.end(), "cmd=Get keys=2/0/0,4/2/0,71/0/0 data="), wire.end());
    ASSERT_EQ(sim.Command("fault status 0x801 param=30"), "ok");
    // With the version item failing the answer is 0, not a partial sum.
    EXPECT_EQ(client.NullA(0, 0), 0u);
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "WTInfoDispatchToCorrectCategory - WTInfoIfcSpecVersion failed\r\n"));
}

// A version answer of another length than 2 is a failure, and in the whole record the field
// takes no room; the record never grows past what it would be.
TEST_F(Info, AFixedSizeItemAnsweredWithAnotherLengthFails)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    // One length above and one below the expected 2, since both have to be refused.
    for (const char* size : {"4", "1"}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(sim.Command(std::string("fault size ") + size + " param=30"), "ok");
        EXPECT_EQ(client.A(kInterface, 2), Failed());
        const std::vector<Bytes> items = InterfaceItems();
        Bytes record;
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Position 1 in the vector is item 2, the one whose parameter has the fault. Item 3
            // has its own parameter and stays, so the record is 50 - 2 = 48 bytes.
            if (i != 1)
                record.insert(record.end(), items[i].begin(), items[i].end());
        }
        EXPECT_EQ(client.A(kInterface, 0), Wrote(record));
        ASSERT_EQ(sim.Command("fault clear"), "ok");
    }
    // Three bytes where the item needs four.
    ASSERT_EQ(sim.Command("fault size 3 param=33"), "ok");
    EXPECT_EQ(client.A(kInterface, 7), Failed());
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "WTInfoIfcCtxOptions - GetTAAData failed\r\n"));
}

// A string whose read fails is left as an empty string, and keeps its field's room.
TEST_F(Info, AStringThatCannotBeReadIsEmptyAndKeepsItsRoom)
{
    TabletSim sim;
    InfoClient client;
    ASSERT_EQ(sim.Command("fault status 0x801 param=29"), "ok");
    const InfoAnswer narrow = client.A(kInterface, 1);
    EXPECT_EQ(narrow.result, 255u);
    ASSERT_EQ(narrow.bytes.size(), 255u);
    EXPECT_EQ(narrow.bytes[0], 0);
    EXPECT_EQ(narrow.bytes[1], 0xEE) << "nothing but the terminator is written";
    // The wide terminator is two bytes, so the untouched 0xEE fill starts at the third.
    const InfoAnswer wide = client.W(kInterface, 1);
    EXPECT_EQ(wide.result, 510u);
    EXPECT_EQ(Bytes(wide.bytes.begin(), wide.bytes.begin() + 3), (Bytes{0, 0, 0xEE}));
    const InfoAnswer record = client.A(kInterface, 0);
    // 287 bytes, as for a null output: a name that failed advances the record by its full room,
    // not by its one written byte. The two versions therefore start at offset 255.
    EXPECT_EQ(record.result, 255u + 2 + 2 + 28);
    EXPECT_EQ(Bytes(record.bytes.begin() + 255, record.bytes.begin() + 259), Join({Le16(0x0104), Le16(0x0105)}));
}

TEST_F(Info, CountsThatCannotBeReadFailOrReportNone)
{
    TabletSim sim;
    InfoClient client;
    ASSERT_EQ(sim.Command("fault status 0x801 param=28"), "ok");
    // The same failed count is treated in two ways: the device item gives no answer, while the
    // cursor count and the number of contexts are written as 0.
    EXPECT_EQ(client.A(kInterface, 4), Failed());
    EXPECT_EQ(client.A(kInterface, 5), Wrote(Le32(0)));
    EXPECT_EQ(client.A(kStatus, 1), Wrote(Le32(0)));
    const auto traces = client.TakeDebugStrings();
    EXPECT_TRUE(Contains(traces, "SimpleTAAEventCall failed (EParameterIDCount-EObjectIDTablet,Get)\r\n"));
    EXPECT_TRUE(Contains(traces, "WTInfoIfcNCursors - WTInfoIfcNDevices failed\r\n"));
    ASSERT_EQ(sim.Command("fault clear"), "ok");
    // Parameter 34 serves both the maximum and the current number of managers; the two traces
    // below tell the two requests apart.
    ASSERT_EQ(sim.Command("fault status 0x801 param=34"), "ok");
    EXPECT_EQ(client.A(kInterface, 10), Failed());
    EXPECT_EQ(client.A(kStatus, 5), Failed());
    const auto users = client.TakeDebugStrings();
    EXPECT_TRUE(Contains(users, "SimpleTAAEventCall failed (EParameterIDUser-EParameterIDMaxItems,Get)\r\n"));
    EXPECT_TRUE(Contains(users, "SimpleTAAEventCall failed (EParameterIDUser-EParameterIDCount,Get)\r\n"));
}

// Contexts on two tablets whose system IDs (3 and 7) are not their positions: the status loops
// find each tablet by position and read its contexts by its system ID.
TEST_F(Info, StatusItemsGatherTheContextsOfEveryTablet)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    ASSERT_EQ(client.EventEx("3 8 - 2:0:3 12:0:0 88:0:0").substr(0, 2), "8 ");
    ASSERT_EQ(client.EventEx("3 8 - 2:0:7 12:0:0 88:0:0").substr(0, 2), "8 ");
    // Writes one value into context 0 of a tablet. Two hex digits make a byte, so "11000000" is
    // sent with size 4, and the answer repeats size and value, which the assertions compare.
    const auto set = [&](unsigned tablet, unsigned parameter, const std::string& hex) {
        const std::string size = std::to_string(hex.size() / 2);
        return client.EventEx("2 " + size + " " + hex + " 2:0:" + std::to_string(tablet) + " 12:0:0 5:0:0 " +
                              std::to_string(parameter) + ":0:0");
    };
    ASSERT_EQ(set(3, 58, "11000000"), "4 11000000");
    ASSERT_EQ(set(3, 59, "03000000"), "4 03000000");
    ASSERT_EQ(set(7, 58, "10000000"), "4 10000000");
    ASSERT_EQ(set(7, 59, "00000000"), "4 00000000");
    ASSERT_EQ(set(7, 130, "00200000"), "4 00200000");
    ASSERT_EQ(set(7, 133, "0100"), "2 0100");
    // The values were stored with the low byte first. Item 1 counts one context per tablet. Item 4
    // is the OR of tablet 3's 0x15FF and the 0x2000 set on tablet 7, 0x35FF. Item 7 is the OR of
    // the four button values, 0x11 | 0x03 | 0x10 | 0x00 = 0x13.
    const Bytes record = Join({Le32(2), Le32(1), Le32(200), Le32(0x15FF | 0x2000), Le32(0), Le32(1), Le32(0x13),
                               Le32(3)});
    EXPECT_EQ(client.A(kStatus, 0), Wrote(record));
    // Each item is four bytes of the record: item 4 is bytes 12 to 15.
    for (unsigned index = 1; index <= 8; ++index)
        EXPECT_EQ(client.A(kStatus, index), Wrote(Bytes(record.begin() + 4 * (index - 1), record.begin() + 4 * index)))
            << index;
    const auto wire = Wire(sim);
    EXPECT_TRUE(Contains(wire, "cmd=Get keys=2/3/1,275/0/0 data="));
    EXPECT_TRUE(Contains(wire, "cmd=Get keys=2/0/7,12/0/0,28/0/5 data="));
    EXPECT_TRUE(Contains(wire, "cmd=Get keys=2/0/7,12/0/0,5/0/0,132/0/0 data="));
}

TEST_F(Info, AContextValueOfAnotherLengthFailsTheStatusItem)
{
    TabletSim sim;
    InfoClient client;
    ASSERT_EQ(client.EventEx("3 8 - 2:0:0 12:0:0 88:0:0").substr(0, 2), "8 ");
    // Two bytes where packet data needs four. The context was made first so that item 4 has a
    // value to read.
    ASSERT_EQ(sim.Command("fault size 2 param=130"), "ok");
    EXPECT_EQ(client.A(kStatus, 4), Failed());
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "WTInfoStaPktData - GetCtxData failed\r\n"));
}

// The built-in pen's buttons (its fourth control, "Eraser", is the eraser's): functions 1, 9 and
// 21 bind buttons 0 and 2 to the system.
TEST_F(Info, SystemButtonUseOfTheLastUsedCursor)
{
    TabletSim sim;
    InfoClient client;
    // The three buttons left after the eraser's are all bound to the system at first: bits 0, 1
    // and 2 make 7.
    EXPECT_EQ(client.A(kStatus, 8), Wrote(Le32(7)));
    // Controls count from 1 and buttons from 0, so control 2 is button 1. Function 9 takes it from
    // the system and clears bit 1; function 21 on control 3 keeps bit 2, which leaves 1 + 4 = 5.
    ASSERT_EQ(sim.Command("set 2/0/0,4/2/1,11/0/2,41/0/0 09000000"), "ok");
    ASSERT_EQ(sim.Command("set 2/0/0,4/2/1,11/0/3,41/0/0 15000000"), "ok");
    EXPECT_EQ(client.A(kStatus, 8), Wrote(Le32(5)));
    const auto wire = Wire(sim);
    // The first three requests find the last used cursor, here tablet 0, slot 1. Then come its
    // control count and the name of the last control, which shows it to be the eraser's, so that
    // only controls 1 to 3 are asked for their function.
    const std::vector<std::string> expected = {
        "cmd=Get keys=1/0/0,202/0/0 data=",
        "cmd=Get keys=2/0/0,203/0/0 data=",
        "cmd=Get keys=14/0/0,204/0/1 data=",
        "cmd=Get keys=2/0/0,4/2/1,71/0/0 data=",
        "cmd=Get keys=2/0/0,4/2/1,11/0/4,29/0/0 data=",
        "cmd=Get keys=2/0/0,4/2/1,11/0/1,41/0/0 data=",
        "cmd=Get keys=2/0/0,4/2/1,11/0/2,41/0/0 data=",
        "cmd=Get keys=2/0/0,4/2/1,11/0/3,41/0/0 data=",
    };
    EXPECT_EQ(std::vector<std::string>(wire.end() - 8, wire.end()), expected);
    // Breaks the last step of finding the cursor; the fallback is bits 0 to 3, 15, whatever
    // functions were set above.
    ASSERT_EQ(sim.Command("fault status 0x801 param=204"), "ok");
    EXPECT_EQ(client.A(kStatus, 8), Wrote(Le32(15))) << "the first four when the cursor is not known";
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "SimpleTAAEventCall failed (EParameterIDTAAIDForIndex,Get)\r\n"));
}

}  // namespace
}  // namespace qor::test
