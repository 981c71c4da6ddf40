// WTI_DEVICES against tablet-sim in another process: each tablet's items by its system ID, the
// all-tablets device (category 99) and how it combines the tablets, whole records.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "tests/integration/info_processes.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

// A device category is 100 plus the tablet's system ID, so 103 is the tablet with system ID 3; 99
// is the same sum at -1.
constexpr unsigned kDevices = 100;
constexpr unsigned kAllDevices = 99;
constexpr unsigned kCentimeters = 2, kInches = 1, kCircle = 3;
// Resolutions are 16.16 fixed point: Fix(10) is 0x000A0000. Whole numbers must stay below 65536 or
// the shift loses their upper bits, and a fraction has to be written as a raw value.
constexpr std::uint32_t Fix(std::uint32_t whole) { return whole << 16; }

// Sizes reported for a null output, by index - 1. They do not depend on the item answering: index
// 14 has its 16 bytes here although the tablet asked fails that item.
const unsigned kNullSizes[] = {255, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 16, 16, 16, 16, 16, 48, 0, 256};

// One item per index 1 to 19; nothing for an item that fails.
using DeviceItems = std::vector<std::optional<Bytes>>;

// What one tablet is expected to answer. An empty pressure or orientation means the item must
// fail, which is not the same as answering an axis of zeros.
struct Tablet {
    std::string name;
    std::uint32_t hardware, firstCursor, packetRate, packetData;
    Bytes x, y;
    std::optional<Bytes> pressure, orientation;
    std::string pnpId;
};

// Element n - 1 is item n, so the order here is the contract: x and y are 12 and 13, pressure 15,
// orientation 17. Items 14, 16 and 18 are expected to fail. The cursor types are passed in because
// the all-tablets device shares its first tablet's items except for that total.
DeviceItems ItemsOf(const Tablet& t, std::uint32_t cursorTypes, bool wide = false)
{
    const Bytes zero = Le32(0);
    return {wide ? Wide(t.name) : Text(t.name), Le32(t.hardware), Le32(cursorTypes), Le32(t.firstCursor),
            Le32(t.packetRate), Le32(t.packetData), zero, zero, zero, zero, zero, t.x, t.y, std::nullopt,
            t.pressure, std::nullopt, t.orientation, std::nullopt, wide ? Wide(t.pnpId) : Text(t.pnpId)};
}

// Three axes of 16 bytes fill the 48 bytes of item 17; the last one is all zeros but still takes
// its room. This must stay above kLarge, which copies it during initialization.
const Bytes kTilt = Join({Axis(0, 3599, kCircle, Fix(10)), Axis(0, 900, kCircle, Fix(10)), Axis(0, 0, 0, 0)});
// System ID 3 in two-tablets.ini. With six cursor types per tablet its first cursor is 3 * 6 = 18.
const Tablet kLarge{"Orvela Qor Pen Tablet L", 0x0C, 18, 200, 0x15FF,
                    Axis(0, 62200, kCentimeters, Fix(2000)), Axis(0, 46400, kCentimeters, Fix(2000)),
                    Axis(0, 8191, 0, 0), kTilt, "ORV0880"};
// System ID 7, so the first cursor is 7 * 6 = 42, although this is only the second tablet.
const Tablet kSketch{"Orvela Qor Sketch S", 0, 42, 133, 0x05FF,
                     Axis(0, 15200, kCentimeters, Fix(1000)), Axis(0, 9500, kCentimeters, Fix(1000)),
                     Axis(0, 2047, 0, 0), std::nullopt, "ORV0330"};

class Devices : public ::testing::Test {
protected:
    // Switched on in the constructor so that the setting is in place before a test body starts its
    // client; the trace checks depend on it.
    Devices() { m_settings.Dword(L"TraceToDebugOut", 1); }

    // Every item alone, then the whole record: the items that answered, back to back.
    void ExpectDevice(InfoClient& client, unsigned category, const DeviceItems& items, bool wide = false)
    {
        Bytes record;
        for (unsigned index = 1; index <= items.size(); ++index) {
            SCOPED_TRACE(index);
            const auto& item = items[index - 1];
            EXPECT_EQ(wide ? client.W(category, index) : client.A(category, index), item ? Wrote(*item) : Failed());
            // A failed item adds no bytes, not even zeros, so the items after it move up.
            if (item)
                record.insert(record.end(), item->begin(), item->end());
        }
        // Index 0 asks for the whole record. Strings count at their real length here, so the
        // result is smaller than the size given for a null output.
        EXPECT_EQ(wide ? client.W(category, 0) : client.A(category, 0), Wrote(record));
    }

    ScopedSettings m_settings;
};

TEST_F(Devices, EachTabletByItsSystemIdNarrowAndWide)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    ExpectDevice(client, kDevices + 3, ItemsOf(kLarge, 6));
    ExpectDevice(client, kDevices + 7, ItemsOf(kSketch, 6));
    ExpectDevice(client, kDevices + 7, ItemsOf(kSketch, 6, true), true);
    for (unsigned index = 1; index <= 19; ++index)
        EXPECT_EQ(client.NullA(kDevices + 3, index), kNullSizes[index - 1]) << index;
    // The sum of kNullSizes: 255 + 10 * 4 + 5 * 16 + 48 + 0 + 256 = 679. Wide doubles only the two
    // strings, which adds 255 + 256 and gives 1190.
    EXPECT_EQ(client.NullA(kDevices + 3, 0), 679u);
    EXPECT_EQ(client.NullW(kDevices + 3, 0), 1190u);
    EXPECT_EQ(client.NullW(kDevices + 3, 1), 510u);
    EXPECT_EQ(client.NullW(kDevices + 3, 19), 512u);
    // The axis number in the trace counts from 0, so WTInfoDvcDim(2) is item 14. The orientation
    // line needs the sketch tablet, because the large one has tilt.
    const auto traces = client.TakeDebugStrings();
    for (const char* line : {"WTInfoDvcDim(2) - ERANGE_UNITS_NOT_SUPPORTED\r\n",
                             "WTInfoDvcTPressure(7) - ERANGE_UNITS_NOT_SUPPORTED\r\n",
                             "WTInfoDvcOrientation - ERANGE_UNITS_NOT_SUPPORTED\r\n",
                             "WTInfoDvcRotation - ERANGE_UNITS_NOT_SUPPORTED\r\n"})
        EXPECT_TRUE(Contains(traces, line)) << line;
}

// Category 99 is device -1: its axes are the first tablet's, its pressure and tilt combine.
TEST_F(Devices, TheAllTabletsDeviceOfTwoTablets)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    // Six cursor types for each of the two tablets. The large tablet's pressure range already
    // covers the sketch's 0..2047, so its own items serve as the combined ones.
    DeviceItems all = ItemsOf(kLarge, 12);
    ExpectDevice(client, kAllDevices, all);
    const auto wire = Wire(sim);
    // 4294967295 is -1 as an unsigned 32-bit key.
    EXPECT_TRUE(Contains(wire, "cmd=Get keys=2/0/4294967295,33/0/0 data=")) << "device -1 passed on";
    EXPECT_TRUE(Contains(wire, "cmd=Get keys=2/0/7,93/0/0 data=")) << "every tablet's pressure";
}

TEST_F(Devices, TheAllTabletsDeviceCombinesEachWay)
{
    TabletSim sim(SetupOption(L"mixed-tablets.ini"));
    InfoClient client;
    EXPECT_EQ(client.A(kAllDevices, 3), Wrote(Le32(12)));
    // 5 * 6 = 30, although the other tablet has the lower system ID 2: position decides which
    // tablet is first, not the ID.
    EXPECT_EQ(client.A(kAllDevices, 4), Wrote(Le32(30))) << "the first tablet's system ID 5";
    EXPECT_EQ(client.A(kAllDevices, 6), Wrote(Le32(0x05E0)));
    EXPECT_EQ(client.A(kAllDevices, 7), Wrote(Le32(0x0440)));
    EXPECT_EQ(client.A(kAllDevices, 8), Wrote(Le32(0x0020)));
    EXPECT_EQ(client.A(kAllDevices, 12), Wrote(Axis(0, 20000, kInches, Fix(1000))));
    EXPECT_EQ(client.A(kAllDevices, 14), Wrote(Axis(-512, 511, 0, 0)));
    EXPECT_EQ(client.A(kAllDevices, 15), Wrote(Axis(0, 2047, 0, 0))) << "0..1023, then 0..2047";
    EXPECT_EQ(client.A(kAllDevices, 16), Wrote(Axis(0, 99, kInches, 0))) << "the last of two in other units";
    EXPECT_EQ(client.A(kAllDevices, 17),
              Wrote(Join({Axis(0, 3599, kCircle, Fix(10)), Axis(0, 0, 0, 0), Axis(0, 0, 0, 0)})));
    const auto wire = Wire(sim);
    // One count, then for each position a lookup of the system ID (key 2/3/position) followed by a
    // read with that ID (key 2/0/ID). Positions 0 and 1 give IDs 5 and 2.
    const std::vector<std::string> packetData = {
        "cmd=Get keys=1/0/0,28/0/2 data=",     "cmd=Get keys=2/3/0,275/0/0 data=",
        "cmd=Get keys=2/0/5,54/0/0 data=",     "cmd=Get keys=2/3/1,275/0/0 data=",
        "cmd=Get keys=2/0/2,54/0/0 data=",
    };
    // The search starts from the packet data read because the count and position requests look the
    // same whichever item sends them.
    const auto read = std::find(wire.begin(), wire.end(), packetData[2]);
    // These two checks keep read - 2 and read + 3 inside the vector; the second also stops the
    // test when the request was not found.
    ASSERT_GE(read - wire.begin(), 2);
    ASSERT_GE(wire.end() - read, 3);
    EXPECT_EQ(std::vector<std::string>(read - 2, read + 3), packetData) << "the count, then by position";
}

// A tablet with system ID 0 that lacks Y, pressure and tilt.
TEST_F(Devices, MissingAxesAreFailuresThatLeaveTheOutputAlone)
{
    TabletSim sim(SetupOption(L"odd-tablet.ini"));
    InfoClient client;
    // 0x01F48000 is 500.5 in 16.16: 0x01F4 is 500 and 0x8000 is one half.
    EXPECT_EQ(client.A(kDevices, 12), Wrote(Axis(-1000, 1000, kInches, 0x01F48000)));
    EXPECT_EQ(client.A(kDevices, 13), Failed());
    EXPECT_EQ(client.A(kDevices, 14), Wrote(Axis(0, 1023, 0, 0)));
    EXPECT_EQ(client.A(kDevices, 15), Failed());
    EXPECT_EQ(client.A(kDevices, 17), Failed());
    EXPECT_EQ(client.A(kDevices, 4), Wrote(Le32(0)));
    // With no tablet to supply pressure, the combined item fails as well.
    EXPECT_EQ(client.A(kAllDevices, 15), Failed());
    const auto traces = client.TakeDebugStrings();
    EXPECT_TRUE(Contains(traces, "WTInfoDvcDim(1) - ERANGE_UNITS_NOT_SUPPORTED\r\n"));
    EXPECT_TRUE(Contains(traces, "WTInfoDvcNPressure - ERANGE_UNITS_NOT_SUPPORTED\r\n"));
}

// Categories 99 to 193 are devices -1 to 93.
TEST_F(Devices, TheDeviceRangeEndsAtDevice93)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    EXPECT_EQ(client.A(193, 2), Failed());
    // Device 93 is still passed to the service, and the item fails because that read fails.
    EXPECT_EQ(Wire(sim).back(), "cmd=Get keys=2/0/93,33/0/0 data=");
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "WTInfoDvcHardware - GetTabletData failed\r\n"));
}

TEST_F(Devices, AFieldThatFailsTakesNoRoomInTheRecord)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    // Parameter 93 is the pressure. A failed read leaves a different trace from an axis the tablet
    // lacks.
    ASSERT_EQ(sim.Command("fault status 0x801 param=93"), "ok");
    DeviceItems items = ItemsOf(kLarge, 6);
    // Element 14 is item 15, so the expected record is 16 bytes shorter.
    items[14] = std::nullopt;
    ExpectDevice(client, kDevices + 3, items);
    EXPECT_EQ(client.A(kAllDevices, 15), Failed());
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "WTInfoDvcNPressure - GetTabletData failed\r\n"));
}

TEST_F(Devices, ValuesOfAnotherLengthAreFailures)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    ASSERT_EQ(sim.Command("fault size 1 param=33"), "ok");
    EXPECT_EQ(client.A(kDevices + 3, 2), Failed());
    ASSERT_EQ(sim.Command("fault clear"), "ok");
    // With count=1 only the first tablet's read is spoiled, which is enough to fail the combined
    // item.
    ASSERT_EQ(sim.Command("fault size 8 param=54 count=1"), "ok");
    EXPECT_EQ(client.A(kAllDevices, 6), Failed()) << "one tablet's packet items";
    // The service's packet rate is 2 bytes and the item widens it to 4, so this size changes
    // nothing: 133 still arrives.
    ASSERT_EQ(sim.Command("fault size 2 param=49"), "ok");
    EXPECT_EQ(client.A(kDevices + 7, 5), Wrote(Le32(133))) << "a packet rate of exactly its size";
    const auto traces = client.TakeDebugStrings();
    EXPECT_TRUE(Contains(traces, "WTInfoDvcHardware - GetTabletData failed\r\n"));
    EXPECT_TRUE(Contains(traces, "WTInfoDvcPktData - GetTabletData failed\r\n"));
}

}  // namespace
}  // namespace qor::test
