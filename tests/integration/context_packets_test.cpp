// Packets end to end: context_client.exe opens a context with messages on its window through
// WTOpenA, tablet-sim.exe plays a stroke script, and the packets the window hears of are read
// back with WTPacket (by the serial in the message) and with WTPacketsGet. What each packet
// must hold follows from the stroke, the tablets of the set-up and the context record alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "include/wintab.h"
#include "tests/integration/context_processes.h"
#include "tests/integration/info_processes.h"
#include "tests/support/client_requests.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

// A tablet of a set-up: its system ID, the count of its y positions (axMax − axMin + 1) and
// its packet rate.
struct Tablet {
    unsigned id;
    std::int64_t height;
    unsigned rate;
};
constexpr Tablet kBuiltIn{0, 27941, 200};
constexpr Tablet kLarge{3, 46401, 200};   // two-tablets.ini
constexpr Tablet kSketch{7, 9501, 133};   // two-tablets.ini
constexpr unsigned kSlot = 1;
constexpr unsigned kSlotsPerTablet = 6;

// One reading of the stroke; `up` counts the rows above the tablet's bottom row, where a
// context's y counts from.
struct Reading {
    std::int64_t x, up;
    unsigned pressure, buttons;
    std::int32_t azimuth, altitude;
};
constexpr std::array<Reading, 6> kStroke = {{
    {1000, 2000, 0, 0, 900, 450},
    {2000, 2600, 1500, 1, 1000, 500},
    {3000, 3200, 3000, 3, 1100, 550},
    {4000, 3800, 2500, 1, 1200, 600},
    {5000, 4400, 1200, 0, 1300, 650},
    {6000, 5000, 0, 0, 1400, 700},
}};

// The context record's fields the cases change; the rest is context_client's base record.
struct Record {
    int device = 0;
    std::uint32_t pktData = 0x05FF;  // everything of the built-in pen but Z and the angles
    std::uint32_t pktMode = 0;
    std::int64_t inExtX = 44705, inExtY = 27941;
    std::int64_t outExtX = 10000, outExtY = 6000;

    std::string Fields() const
    {
        std::ostringstream fields;
        fields << "device=" << device << " pktdata=" << pktData << " movemask=" << pktData << " pktmode=" << pktMode
               << " inextx=" << inExtX << " inexty=" << inExtY << " outextx=" << outExtX << " outexty=" << outExtY;
        return fields.str();
    }
};

struct PacketCase {
    const char* name;
    const wchar_t* setup;
    std::vector<Tablet> tablets;  // the stroke is split evenly over them, in this order
    Record record;
};

void PrintTo(const PacketCase& c, std::ostream* out) { *out << c.name; }

// Packets as this application lays them out: pkContext is an HCTX, as wide as a pointer, and a
// record that holds one is padded to its alignment.
std::size_t ItemWidth(std::uint32_t item)
{
    return item == PK_CONTEXT ? sizeof(HCTX) : item == PK_ORIENTATION || item == PK_ROTATION ? 12 : 4;
}

std::size_t PacketSize(std::uint32_t pktData)
{
    std::size_t size = 0;
    for (std::uint32_t item = 1; item <= PK_ROTATION; item <<= 1)
        size += (pktData & item) != 0 ? ItemWidth(item) : 0;
    const std::size_t alignment = (pktData & PK_CONTEXT) != 0 ? alignof(HCTX) : 4;
    return (size + alignment - 1) / alignment * alignment;
}

// The `word`th 32-bit word of an item, in the PACKET order of the layout.
std::uint32_t Item(const Bytes& packet, std::uint32_t pktData, std::uint32_t item, std::size_t word = 0)
{
    std::size_t at = word * 4;
    for (std::uint32_t lower = 1; lower < item; lower <<= 1)
        at += (pktData & lower) != 0 ? ItemWidth(lower) : 0;
    return static_cast<std::uint32_t>(packet.at(at) | packet.at(at + 1) << 8 | packet.at(at + 2) << 16 |
                                      packet.at(at + 3) << 24);
}

// A relative button item: the lowest button that changed since the packet before, and how.
std::uint32_t ButtonChange(unsigned now, unsigned before)
{
    for (unsigned button = 0; button < 32; ++button) {
        if (((now ^ before) >> button & 1) != 0)
            return ((now >> button & 1) != 0 ? TBN_DOWN : TBN_UP) << 16 | button;
    }
    return TBN_NONE;
}

const Tablet& TabletOf(const PacketCase& c, std::size_t reading)
{
    return c.tablets[reading * c.tablets.size() / kStroke.size()];
}

// One line per reading, a period of the first tablet's rate apart, then the pen leaves.
std::string StrokeScript(const PacketCase& c)
{
    const unsigned step = 1000 / c.tablets.front().rate;
    std::ostringstream script;
    for (std::size_t i = 0; i < kStroke.size(); ++i) {
        const Reading& r = kStroke[i];
        const Tablet& tablet = TabletOf(c, i);
        script << i * step << " tablet=" << tablet.id << " cursor=" << kSlot << " x=" << r.x
               << " y=" << tablet.height - 1 - r.up << " pressure=" << r.pressure << " buttons=" << r.buttons
               << " azimuth=" << r.azimuth << " altitude=" << r.altitude << "\n";
    }
    script << kStroke.size() * step << " out\n";
    return script.str();
}

// Packet i of the stroke against the reading it came from; the last one, as the pen leaves,
// repeats the last reading with TPS_PROXIMITY.
void ExpectPacket(const PacketCase& c, unsigned context, std::size_t i, const Bytes& packet)
{
    SCOPED_TRACE("packet " + std::to_string(i));
    const Record& record = c.record;
    const std::uint32_t layout = record.pktData;
    ASSERT_EQ(packet.size(), PacketSize(layout));
    const std::size_t from = std::min(i, kStroke.size() - 1);
    const Reading& r = kStroke[from];
    const unsigned before = i == 0 || i == kStroke.size() ? r.buttons : kStroke[i - 1].buttons;
    EXPECT_EQ(Item(packet, layout, PK_CONTEXT), context);
    if (sizeof(HCTX) == 8)
        EXPECT_EQ(Item(packet, layout, PK_CONTEXT, 1), 0u) << "the handle zero-extended";
    EXPECT_EQ(Item(packet, layout, PK_STATUS), i == kStroke.size() ? TPS_PROXIMITY : 0u);
    EXPECT_EQ(Item(packet, layout, PK_SERIAL_NUMBER), i + 1) << "consecutive serials";
    EXPECT_EQ(Item(packet, layout, PK_CURSOR), TabletOf(c, from).id * kSlotsPerTablet + kSlot);
    EXPECT_EQ(Item(packet, layout, PK_BUTTONS),
              (record.pktMode & PK_BUTTONS) != 0 ? ButtonChange(r.buttons, before) : r.buttons);
    EXPECT_EQ(Item(packet, layout, PK_X), static_cast<std::uint32_t>(r.x * record.outExtX / record.inExtX));
    EXPECT_EQ(Item(packet, layout, PK_Y), static_cast<std::uint32_t>(r.up * record.outExtY / record.inExtY));
    EXPECT_EQ(Item(packet, layout, PK_NORMAL_PRESSURE), r.pressure);
    if ((layout & PK_ORIENTATION) != 0) {
        EXPECT_EQ(Item(packet, layout, PK_ORIENTATION, 0), static_cast<std::uint32_t>(r.azimuth));
        EXPECT_EQ(Item(packet, layout, PK_ORIENTATION, 1), static_cast<std::uint32_t>(r.altitude));
        EXPECT_EQ(Item(packet, layout, PK_ORIENTATION, 2), 0u) << "no twist played";
    }
}

Bytes Answered(const std::string& reply, int& result)
{
    std::istringstream words(reply);
    std::string hex;
    words >> result >> hex;
    return FromHex(hex);
}

class PacketsAsPlayed : public ::testing::TestWithParam<PacketCase> {
protected:
    ScopedSettings m_settings;
    ScratchDirectory m_scratch;
};

// The first half of the packets read one by one with WTPacket at the serials the messages
// carry, the rest with one WTPacketsGet.
TEST_P(PacketsAsPlayed, ReachTheWindowAndReadBackAsPlayed)
{
    const PacketCase& c = GetParam();
    TabletSim sim(SetupOption(c.setup));
    ContextClient client;
    const unsigned context = client.Open(c.record.Fields());
    ASSERT_NE(context, 0u);
    client.Await(WT_CTXOPEN);
    const std::wstring script = m_scratch.Path(L"stroke.txt");
    std::ofstream(Narrow(script)) << StrokeScript(c);
    const std::size_t count = kStroke.size() + 1;
    ASSERT_EQ(sim.Command("play " + Narrow(script)), "ok " + std::to_string(count));

    const std::vector<Message> packets = Only(client.TakeAll(sim), WT_PACKET);
    ASSERT_EQ(packets.size(), count) << "one packet per reading and one as the pen leaves";
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(packets[i].wparam, i + 1) << "consecutive serials";
        EXPECT_EQ(static_cast<unsigned>(packets[i].lparam), context);
    }

    const std::size_t size = PacketSize(c.record.pktData);
    const std::string handle = std::to_string(context);
    const std::size_t singly = count / 2;
    for (std::size_t i = 0; i < singly; ++i) {
        int result = 0;
        const Bytes packet = Answered(
            client.Command("packet " + handle + " " + std::to_string(packets[i].wparam) + " " + std::to_string(size)),
            result);
        ASSERT_EQ(result, 1) << "WTPacket of serial " << packets[i].wparam;
        ExpectPacket(c, context, i, packet);
    }
    int read = 0;
    const Bytes rest = Answered(client.Command("packets " + handle + " 16 " + std::to_string(size)), read);
    ASSERT_EQ(read, static_cast<int>(count - singly)) << "WTPacket took out only what it read and what came before";
    ASSERT_EQ(rest.size(), (count - singly) * size);
    for (std::size_t i = singly; i < count; ++i) {
        const auto at = rest.begin() + static_cast<std::ptrdiff_t>((i - singly) * size);
        ExpectPacket(c, context, i, Bytes(at, at + static_cast<std::ptrdiff_t>(size)));
    }
}

// On two tablets of different heights the input area counts from each one's bottom edge:
// the area of the smaller tablet fits both.
INSTANTIATE_TEST_SUITE_P(Contexts, PacketsAsPlayed,
    ::testing::Values(
        PacketCase{"Absolute", L"", {kBuiltIn}, Record{}},
        PacketCase{"RelativeButtons", L"", {kBuiltIn}, Record{.pktMode = PK_BUTTONS}},
        PacketCase{"Orientation", L"", {kBuiltIn}, Record{.pktData = 0x05FF | PK_ORIENTATION}},
        PacketCase{"AllTablets", L"two-tablets.ini", {kLarge, kSketch},
                   Record{.device = -1, .inExtX = 15201, .inExtY = 9501, .outExtX = 8000, .outExtY = 4000}}),
    [](const ::testing::TestParamInfo<PacketCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::test
