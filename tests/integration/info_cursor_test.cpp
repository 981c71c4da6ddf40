// WTI_CURSORS against tablet-sim in another process: each kind of cursor item by item and as a
// whole record, narrow and wide, on tablets whose system IDs are not their positions; the button
// table beneath the button items, the pressure buttons and their curves, and answers of the
// wrong length.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "tests/integration/info_processes.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

constexpr unsigned kCursors = 200;
// cursors.ini: tablet 9 (position 0) and tablet 4 (position 1).
constexpr unsigned kPuck = 9 * 6 + 0, kPen = 9 * 6 + 1, kEraser = 9 * 6 + 2, kBarrelPen = 9 * 6 + 4,
                   kLoneEraser = 9 * 6 + 5, kSmallPen = 4 * 6 + 1;

// One item per index 1 to 20; nothing for an item that fails.
using CursorItems = std::vector<std::optional<Bytes>>;

Bytes Byte(std::uint8_t value) { return {value}; }

// A cursor without buttons has a list of two zero bytes (two zero units wide).
const Bytes kNoNames = {0, 0};
const Bytes kNoWideNames = {0, 0, 0, 0};

Bytes ButtonMap()
{
    Bytes map(32);
    for (std::uint8_t i = 0; i < 32; ++i)
        map[i] = i;
    return map;
}

Bytes SysBtnMap(std::initializer_list<std::uint8_t> actions)
{
    Bytes map(actions);
    map.resize(32, 0);
    return map;
}

// Names with their terminators, then the empty name that ends the list.
Bytes NameList(std::initializer_list<std::string> names, bool wide = false)
{
    Bytes list;
    for (const std::string& name : names) {
        const Bytes one = wide ? Wide(name) : Text(name);
        list.insert(list.end(), one.begin(), one.end());
    }
    list.insert(list.end(), wide ? 2 : 1, 0);
    return list;
}

// tablet-sim gives every control a straight curve over the tablet's normal pressure, 0..1023
// on tablet 9: 256 points from 0 to 1023.
Bytes Curve(unsigned points)
{
    Bytes curve;
    for (unsigned i = 0; i < points; ++i) {
        const Bytes point = Le32(1023 * i / 255);
        curve.insert(curve.end(), point.begin(), point.end());
    }
    return curve;
}

CursorItems PenItems(bool wide = false)
{
    return {wide ? Wide("Test Pen") : Text("Test Pen"),
            Le32(1),
            Le32(0x1DFF),
            Byte(2),
            Byte(3),
            NameList({"Tip", "Side"}, wide),
            ButtonMap(),
            SysBtnMap({1, 4}),
            Byte(0),
            Join({Le32(40), Le32(80)}),
            Curve(256),
            Byte(1),
            Join({Le32(10), Le32(20)}),
            Curve(100),
            Le32(0x00E20002),
            Le32(0),
            std::nullopt,
            std::nullopt,
            Le32(1),
            Le32(0x0822)};
}

CursorItems EraserItems()
{
    return {Text("Eraser  "), Le32(1), Le32(0x1DFF), Byte(1), Byte(1), NameList({"Eraser"}), ButtonMap(),
            SysBtnMap({}), Byte(0), Join({Le32(30), Le32(60)}), Curve(256), std::nullopt, std::nullopt,
            std::nullopt, Le32(0x00E20002), Le32(1), std::nullopt, std::nullopt, Le32(5), Le32(0x082A)};
}

CursorItems PuckItems()
{
    return {Text("Four Button Puck"), Le32(1), Le32(0x01FF), Byte(4), Byte(4),
            NameList({"Left", "Middle", "Right", "Wheel"}), ButtonMap(), SysBtnMap({1, 7, 4, 0}), std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, Le32(0x00E10001), std::nullopt,
            std::nullopt, std::nullopt, Le32(0), Le32(0x0006)};
}

class Cursors : public ::testing::Test {
protected:
    Cursors() { m_settings.Dword(L"TraceToDebugOut", 1); }

    // Every item alone, then the whole record: the items that answered, back to back.
    static void ExpectCursor(InfoClient& client, unsigned cursor, const CursorItems& items, bool wide = false)
    {
        Bytes record;
        for (unsigned index = 1; index <= items.size(); ++index) {
            SCOPED_TRACE(index);
            const auto& item = items[index - 1];
            EXPECT_EQ(wide ? client.W(kCursors + cursor, index) : client.A(kCursors + cursor, index),
                      item ? Wrote(*item) : Failed());
            if (item)
                record.insert(record.end(), item->begin(), item->end());
        }
        EXPECT_EQ(wide ? client.W(kCursors + cursor, 0) : client.A(kCursors + cursor, 0), Wrote(record));
    }

    ScopedSettings m_settings;
};

TEST_F(Cursors, APenItsEraserAndAPuckItemByItemAndWhole)
{
    TabletSim sim(SetupOption(L"cursors.ini"));
    InfoClient client;
    ExpectCursor(client, kPen, PenItems());
    ExpectCursor(client, kPen, PenItems(true), true);
    ExpectCursor(client, kEraser, EraserItems());
    ExpectCursor(client, kPuck, PuckItems());
    const auto traces = client.TakeDebugStrings();
    for (const char* line : {"WTInfoCsrMinPktData - Not applicable\r\n", "WTInfoCsrMinButtons - Not applicable\r\n",
                             "WTInfoCsrMode - IsPuck\r\n", "WTInfoCsrTPButton - Could not find button\r\n",
                             "WTInfoCsrTPBtnMarks - WTInfoCsrTPButton failed\r\n",
                             "WTInfoCsrTPResponse - WTInfoCsrTPButton failed\r\n",
                             "WTInfoCsrNPButton - Could not find button in map\r\n",
                             "WTInfoCsrNPBtnMarks - WTInfoCsrNPButton failed\r\n",
                             "WTInfoCsrNPResponse - WTInfoCsrNPButton failed\r\n"})
        EXPECT_TRUE(Contains(traces, line)) << line;
}

// With a null output every item answers its size; the pressure items look their button (and
// curve length) up first, so that those that have none answer 0.
TEST_F(Cursors, NullOutputSizesNarrowAndWide)
{
    TabletSim sim(SetupOption(L"cursors.ini"));
    InfoClient client;
    const unsigned penSizes[] = {255, 4, 4, 1, 1, 4096, 32, 32, 1, 8, 1024, 1, 8, 400, 4, 4, 0, 0, 4, 4};
    unsigned narrow = 0;
    for (unsigned index = 1; index <= 20; ++index) {
        EXPECT_EQ(client.NullA(kCursors + kPen, index), penSizes[index - 1]) << index;
        narrow += penSizes[index - 1];
    }
    EXPECT_EQ(client.NullA(kCursors + kPen, 0), narrow);
    EXPECT_EQ(client.NullW(kCursors + kPen, 0), narrow - 255 - 4096 + 510 + 8192);
    EXPECT_EQ(client.NullW(kCursors + kPen, 1), 510u);
    EXPECT_EQ(client.NullW(kCursors + kPen, 6), 8192u);
    EXPECT_EQ(client.NullA(kCursors + kSmallPen, 11), 400u) << "a pressure axis of 0..99";
    EXPECT_EQ(client.NullA(kCursors + kPuck, 16), 0u) << "pucks have no mode";
    EXPECT_EQ(client.NullA(kCursors + kPuck, 9), 1u) << "the button itself is looked up only with an output";
    EXPECT_EQ(client.NullA(kCursors + kPuck, 10), 0u);

    // Category 0 is the size of cursor 0's whole record: tablet 0 names the first tablet here.
    unsigned largest = 0;
    for (unsigned index = 1; index <= 20; ++index)
        largest += client.NullA(kCursors, index);
    EXPECT_EQ(client.NullA(0, 0), largest);
    EXPECT_EQ(client.NullW(0, 0), largest - 255 - 4096 + 510 + 8192);
}

// A pen whose pressure button the service says does not exist, and an eraser without a control
// named Eraser, whose button table is empty.
TEST_F(Cursors, PressureButtonsThatCannotBeFound)
{
    TabletSim sim(SetupOption(L"cursors.ini"));
    InfoClient client;
    EXPECT_EQ(client.A(kCursors + kBarrelPen, 4), Wrote(Byte(1))) << "its last control is not an eraser";
    EXPECT_EQ(client.A(kCursors + kBarrelPen, 9), Failed());
    EXPECT_EQ(client.NullA(kCursors + kBarrelPen, 10), 0u);
    EXPECT_EQ(client.NullA(kCursors + kBarrelPen, 11), 0u);
    EXPECT_EQ(client.A(kCursors + kBarrelPen, 12), Failed());
    auto traces = client.TakeDebugStrings();
    EXPECT_TRUE(Contains(traces, "WTInfoCsrNPButton(58) - NO_SUCH_OBJECT_WINTAB\r\n"));
    EXPECT_TRUE(Contains(traces, "WTInfoCsrNPBtnMarks - WTInfoCsrNPButton failed\r\n"));
    EXPECT_TRUE(Contains(traces, "WTInfoCsrNPResponse - WTInfoCsrNPButton failed\r\n"));

    EXPECT_EQ(client.A(kCursors + kLoneEraser, 4), Wrote(Byte(0)));
    EXPECT_EQ(client.A(kCursors + kLoneEraser, 6), Wrote(kNoNames));
    EXPECT_EQ(client.W(kCursors + kLoneEraser, 6), Wrote(kNoWideNames));
    EXPECT_EQ(client.A(kCursors + kLoneEraser, 8), Wrote(SysBtnMap({})));
    EXPECT_EQ(client.A(kCursors + kLoneEraser, 9), Failed());
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "WTInfoCsrNPButton - Invalid eraser button\r\n"));
}

// The eraser test of the button table is made only for a cursor with buttons; a pen's 40
// buttons fill the table's 32.
TEST_F(Cursors, ButtonCountsThroughTheButtonTable)
{
    TabletSim sim(SetupOption(L"mixed-tablets.ini"));
    InfoClient client;
    EXPECT_EQ(client.A(kCursors + 2 * 6 + 1, 4), Wrote(Byte(0))) << "a pen without controls";
    EXPECT_EQ(sim.Requests("29/0/0").size(), 0u) << "no name asked";
    EXPECT_EQ(client.A(kCursors + 2 * 6 + 1, 6), Wrote(kNoNames));
    EXPECT_EQ(client.A(kCursors + 5 * 6 + 0, 4), Wrote(Byte(32)));
    std::vector<std::string> names;
    for (int i = 1; i <= 32; ++i)
        names.push_back("Button " + std::to_string(i));
    Bytes list;
    for (const std::string& name : names) {
        const Bytes one = Text(name);
        list.insert(list.end(), one.begin(), one.end());
    }
    list.push_back(0);
    EXPECT_EQ(client.A(kCursors + 5 * 6 + 0, 6), Wrote(list));
    EXPECT_EQ(client.A(kCursors + 5 * 6 + 4, 4), Wrote(Byte(2))) << "its last control is ERASER";
    EXPECT_EQ(client.A(kCursors + 5 * 6 + 5, 6), Wrote(NameList({"Eraser"})));
}

// Requests carry the cursor's tablet (its system ID) and slot; the eraser's name is the
// library's own.
TEST_F(Cursors, WhatTheItemsAskTheService)
{
    TabletSim sim(SetupOption(L"cursors.ini"));
    InfoClient client;
    client.A(kCursors + kPen, 3);
    EXPECT_EQ(Wire(sim).back(), "cmd=Get keys=2/0/9,4/2/1,54/0/0 data=");
    const std::size_t before = Wire(sim).size();
    EXPECT_EQ(client.A(kCursors + kEraser, 1), Wrote(Text("Eraser  ")));
    EXPECT_EQ(client.A(kCursors + kEraser, 2), Wrote(Le32(1)));
    EXPECT_EQ(client.A(kCursors + kEraser, 7), Wrote(ButtonMap()));
    EXPECT_EQ(client.A(kCursors + kEraser, 19), Wrote(Le32(5)));
    EXPECT_EQ(Wire(sim).size(), before) << "none of these asks";

    client.A(kCursors + kPen, 11);
    const auto wire = Wire(sim);
    const std::vector<std::string> response = {
        "cmd=Get keys=2/0/9,4/2/1,71/0/0 data=",
        "cmd=Get keys=2/0/9,4/2/1,11/0/3,29/0/0 data=",
        "cmd=Get keys=2/0/9,4/2/1,97/0/0 data=",
        "cmd=Get keys=2/0/9,93/0/0 data=",
        "cmd=Get keys=2/0/9,4/2/1,71/0/0 data=",
        "cmd=Get keys=2/0/9,4/2/1,11/0/3,29/0/0 data=",
        "cmd=Get keys=2/0/9,4/2/1,11/0/1,44/0/0 data=",
    };
    ASSERT_GE(wire.size(), response.size());
    EXPECT_EQ(std::vector<std::string>(wire.end() - response.size(), wire.end()), response);

    // Categories 194 to 199 are cursors -6 to -1: -6 is tablet -2's slot 0, -1 tablet -1's slot 5.
    client.A(194, 3);
    EXPECT_EQ(Wire(sim).back(), "cmd=Get keys=2/0/4294967294,4/2/0,54/0/0 data=");
    client.A(199, 3);
    EXPECT_EQ(Wire(sim).back(), "cmd=Get keys=2/0/4294967295,4/2/5,54/0/0 data=");
    EXPECT_EQ(client.A(kCursors + kPen, 21), Failed());
}

// Fixed-size values of another length fail their item, and the whole record is that much
// shorter; it never grows past its items.
TEST_F(Cursors, AnswersOfAnotherLengthFailTheirItem)
{
    TabletSim sim(SetupOption(L"cursors.ini"));
    InfoClient client;
    const struct {
        const char* fault;
        std::vector<unsigned> failing;  // the items that cannot be given, the first one asked alone
        const char* trace;
    } cases[] = {
        {"fault size 2 param=48", {5}, "GetCursorData - Data request size mismatch: param 48, expect 1, got 2\r\n"},
        {"fault size 8 param=54", {3}, "WTInfoCsrPktData - GetCursorData failed\r\n"},
        {"fault size 1 param=37", {20}, "WTInfoCsrType - GetCursorData failed\r\n"},
        {"fault size 4 param=97", {9, 10, 11}, "WTInfoCsrNPButton - GetCursorData failed\r\n"},
        {"fault size 512 param=44", {11, 14}, "WTInfoCsrNPResponse - GetControlData failed\r\n"},
        {"fault size 600 param=44", {11, 14}, "WTInfoCsrTPResponse - GetControlData failed\r\n"},
        {"fault size 4 param=42", {10, 13}, "WTInfoCsrNPBtnMarks - GetControlData failed (EParameterIDLowerThreshold)\r\n"},
        {"fault size 8 param=43", {10, 13}, "WTInfoCsrTPBtnMarks - GetControlData failed (EParameterIDUpperThreshold)\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(sim.Command(c.fault), "ok");
        EXPECT_EQ(client.A(kCursors + kPen, c.failing.front()), Failed());
        CursorItems items = PenItems();
        for (const unsigned index : c.failing)
            items[index - 1] = std::nullopt;
        Bytes record;
        for (const auto& item : items) {
            if (item)
                record.insert(record.end(), item->begin(), item->end());
        }
        EXPECT_EQ(client.A(kCursors + kPen, 0), Wrote(record));
        EXPECT_TRUE(Contains(client.TakeDebugStrings(), c.trace));
        ASSERT_EQ(sim.Command("fault clear"), "ok");
    }
    // The system button map is cleared before its buttons are read, and keeps what it had when
    // one cannot be.
    ASSERT_EQ(sim.Command("fault size 8 param=41"), "ok");
    const InfoAnswer map = client.A(kCursors + kPen, 8);
    EXPECT_EQ(map.result, 0u);
    EXPECT_TRUE(map.overrun);
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "WTInfoCsrSysBtnMap - GetControlData failed\r\n"));
}

// A name that cannot be read is an empty string that keeps its field's room.
TEST_F(Cursors, AStringThatCannotBeReadIsEmpty)
{
    TabletSim sim(SetupOption(L"cursors.ini"));
    InfoClient client;
    ASSERT_EQ(sim.Command("fault status 0x801 param=29"), "ok");
    const InfoAnswer name = client.A(kCursors + kPuck, 1);
    EXPECT_EQ(name.result, 255u);
    ASSERT_EQ(name.bytes.size(), 255u);
    EXPECT_EQ(Bytes(name.bytes.begin(), name.bytes.begin() + 2), (Bytes{0, 0xEE}));
    const InfoAnswer list = client.W(kCursors + kPuck, 6);
    EXPECT_EQ(list.result, 8192u);
    EXPECT_EQ(Bytes(list.bytes.begin(), list.bytes.begin() + 5), (Bytes{0, 0, 0, 0, 0xEE})) << "an empty list";
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "WTInfoCsrBtnNames - GetButtonName failed\r\n"));
}

}  // namespace
}  // namespace qor::test
