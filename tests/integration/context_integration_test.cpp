// Contexts end to end: context_client.exe opens contexts through the DLL on its own window,
// tablet-sim.exe in another process takes pen input and posts what the owners hear. Messages
// are awaited as events; the absence of one is shown by a marker message the service posts
// after it.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "include/wintab.h"
#include "link/vocabulary.h"
#include "tests/integration/context_processes.h"
#include "tests/integration/info_processes.h"
#include "tests/support/client_requests.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

// Takes the hex after the first space of a "RESULT HEX" reply and reads four bytes at the offset,
// lowest first. A reply too short for the field gives 0xDEADBEEF, so a failed get shows up as a
// wrong value instead of a read past the end.
std::uint32_t Field(const std::string& reply, std::size_t offset)
{
    const Bytes record = FromHex(reply.substr(reply.find(' ') + 1));
    return offset + 4 <= record.size() ? static_cast<std::uint32_t>(record[offset] | record[offset + 1] << 8 |
                                                                     record[offset + 2] << 16 | record[offset + 3] << 24)
                                       : 0xDEADBEEF;
}

// The key chain that names one parameter of one context, as the simulator's get takes it and its
// log prints it: tablet 0, handle 2049 and parameter P give "2/0/0,12/0/0,5/1/2049,P/0/0". The
// handle is in decimal.
std::string ContextChain(unsigned tablet, unsigned handle, unsigned parameter)
{
    return "2/0/" + std::to_string(tablet) + ",12/0/0,5/1/" + std::to_string(handle) + "," + std::to_string(parameter) +
           "/0/0";
}

// Three signed values as twelve bytes of hex, each value lowest byte first: 1000 is E8 03 00 00
// and -500, in two's complement, is 0C FE FF FF.
std::string Hex32(std::int32_t a, std::int32_t b, std::int32_t c)
{
    const Bytes bytes = Join({Le32(static_cast<std::uint32_t>(a)), Le32(static_cast<std::uint32_t>(b)),
                              Le32(static_cast<std::uint32_t>(c))});
    return Hex(bytes.data(), bytes.size());
}

// GoogleTest builds a new fixture for each test, and the processes a test starts are its locals,
// so they are destroyed before the scratch directory and the settings.
class Contexts : public ::testing::Test {
protected:
    ScopedSettings m_settings;
    ScratchDirectory m_scratch;
};

TEST_F(Contexts, AStrokeReachesTheWindowAsPacketAndProximityMessages)
{
    TabletSim sim;
    ContextClient client;
    const unsigned context = client.Open("options=4");
    // 0x0801 is number 1 with a tablet field of 1, the field starting at bit 11; the next context
    // opened on this tablet is 0x0802.
    ASSERT_EQ(context, 0x0801u);
    client.Await(WT_CTXOPEN);
    const std::wstring script = m_scratch.Path(L"stroke.txt");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the simulator is told to read it.
    std::ofstream(Narrow(script)) << "0 x=10000 y=10000 pressure=0\n40 x=12000 y=10500 pressure=3000 buttons=1\n"
                             "80 x=14000 y=11000 pressure=2000 buttons=0\n100 out\n";
    const std::string played = sim.Command("play " + Narrow(script));
    ASSERT_TRUE(played.starts_with("ok ")) << played;
    const std::vector<Message> messages = client.TakeAll(sim);
    // Stops the test before the fixed indexes below: the open, the entry, at least one packet and
    // the exit.
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[0].number, WT_CTXOPEN);
    EXPECT_EQ(messages[0].wparam, context);
    EXPECT_EQ(messages[1].number, WT_PROXIMITY);
    EXPECT_EQ(messages[1].lparam, 0x00010001) << "into the context and the range";
    EXPECT_EQ(messages.back().number, WT_PROXIMITY);
    EXPECT_EQ(messages.back().lparam, 0) << "out of both";
    const std::vector<Message> packets = Only(messages, WT_PACKET);
    ASSERT_GE(packets.size(), 3u);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // The message's wParam is the packet's serial. A new context counts from 1, so a lost,
        // repeated or reordered packet breaks the match with the index.
        EXPECT_EQ(packets[i].wparam, i + 1) << "consecutive serials";
        EXPECT_EQ(static_cast<unsigned>(packets[i].lparam), context);
    }
}

// The owner hears of each change of its context; a disabled context gets no packets, a closed
// one is gone from the service.
TEST_F(Contexts, TheOwnerHearsOfEachChangeAndTheServiceHoldsIt)
{
    TabletSim sim;
    ContextClient client;
    const unsigned context = client.Open("options=4");
    const std::string handle = std::to_string(context);
    client.Await(WT_CTXOPEN);

    // The client reads the record, changes these two fields and writes it all back, so the other
    // fields must survive the round trip.
    EXPECT_EQ(client.Command("set A " + handle + " outextx=1000 outexty=-500"), "1");
    const std::string read = client.Command("get A " + handle);
    EXPECT_TRUE(read.starts_with("1 ")) << read;
    EXPECT_EQ(Field(read, offsetof(LOGCONTEXTA, lcOutExtX)), 1000u);
    EXPECT_EQ(Field(read, offsetof(LOGCONTEXTA, lcOutExtY)), static_cast<std::uint32_t>(-500));
    EXPECT_EQ(Field(read, offsetof(LOGCONTEXTA, lcOptions)), CXO_MESSAGES | 0x10u) << "with the service's bit 4";
    // Asks the service itself, so a library that only remembered the new extents would fail here.
    // The third value is the z extent, which the client's base record leaves at zero.
    EXPECT_EQ(sim.Command("get " + ContextChain(0, context, EParameterIDOutputExtent)), "ok " + Hex32(1000, -500, 0));

    EXPECT_EQ(client.Command("overlap " + handle + " 1"), "1");
    EXPECT_EQ(client.Command("enable " + handle + " 0"), "1");
    // A whole pen visit over the disabled context. It must add nothing to the list, which the
    // exact count of four below proves.
    EXPECT_EQ(sim.Command("pen x=1000 y=1000"), "ok");
    EXPECT_EQ(sim.Command("pen out"), "ok");
    std::vector<Message> messages = client.TakeAll(sim);
    // Open, set, overlap and disable give one message each. The assertion also keeps the loop
    // within the expected array.
    ASSERT_EQ(messages.size(), 4u);
    const unsigned expected[] = {WT_CTXOPEN, WT_CTXUPDATE, WT_CTXOVERLAP, WT_CTXUPDATE};
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].number, expected[i]) << i;
        EXPECT_EQ(messages[i].wparam, context) << i;
    }
    EXPECT_EQ(messages[3].lparam, static_cast<long>(CXS_DISABLED | CXS_ONTOP)) << "disabled: no packets after it";

    EXPECT_EQ(client.Command("close " + handle), "1");
    messages = client.TakeAll(sim);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].number, WT_CTXCLOSE);
    EXPECT_EQ(sim.Command("get 2/0/0,12/0/0,28/0/5"), "ok 0000") << "no context left";
}

TEST_F(Contexts, OverlapChoosesWhichOfTwoContextsGetsThePen)
{
    TabletSim sim;
    ContextClient client;
    const unsigned below = client.Open("options=4");
    const unsigned above = client.Open("options=4");
    ASSERT_NE(below, above);
    client.Await(WT_CTXOPEN, 2);
    // One complete pen visit, in and out, and the handle its first packet names. Taking the
    // messages empties the client's record, so each call sees its own visit alone; 0, which no
    // successful open returns, means no packet came.
    const auto packetOwner = [&] {
        EXPECT_EQ(sim.Command("pen x=2000 y=2000"), "ok");
        EXPECT_EQ(sim.Command("pen out"), "ok");
        const std::vector<Message> packets = Only(client.TakeAll(sim), WT_PACKET);
        return packets.empty() ? 0u : static_cast<unsigned>(packets.front().lparam);
    };
    EXPECT_EQ(packetOwner(), above) << "the newest context is on top";
    EXPECT_EQ(client.Command("overlap " + std::to_string(below) + " 1"), "1");
    EXPECT_EQ(packetOwner(), below);
    // Sending it to the bottom puts the other context back on top, without a call on that one.
    EXPECT_EQ(client.Command("overlap " + std::to_string(below) + " 0"), "1");
    EXPECT_EQ(packetOwner(), above);
}

// One handle with tablet field 0 stands for a copy on each tablet; the pen on either tablet
// reaches it, and its close removes both copies.
TEST_F(Contexts, AnAllTabletsContextTakesThePenOfEveryTablet)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    ContextClient client;
    const unsigned context = client.Open("options=4 device=-1", "W");
    // Checked apart from the next line, because a failed open returns 0, which is below 0x800 too.
    ASSERT_NE(context, 0u);
    EXPECT_LT(context, 0x800u) << "tablet field 0";
    client.Await(WT_CTXOPEN);
    // The client converts the wide record back to the narrow one, so offsets into LOGCONTEXTA hold
    // for this reply as well.
    EXPECT_EQ(Field(client.Command("get W " + std::to_string(context)), offsetof(LOGCONTEXTA, lcDevice)), 0xFFFFFFFFu);
    // The input rectangle counts from the bottom of each tablet: a point low on either is inside.
    for (const char* reading : {"tablet=3 cursor=1 x=100 y=40000", "tablet=7 cursor=1 x=100 y=5000"}) {
        SCOPED_TRACE(reading);
        EXPECT_EQ(sim.Command(std::string("pen ") + reading), "ok");
        EXPECT_EQ(sim.Command("pen out"), "ok");
        const std::vector<Message> packets = Only(client.TakeAll(sim), WT_PACKET);
        ASSERT_FALSE(packets.empty());
        EXPECT_EQ(static_cast<unsigned>(packets.front().lparam), context);
    }
    // The count comes lowest byte first, so 0100 is one context: each tablet holds its own copy.
    EXPECT_EQ(sim.Command("get 2/0/3,12/0/0,28/0/5"), "ok 0100");
    EXPECT_EQ(sim.Command("get 2/0/7,12/0/0,28/0/5"), "ok 0100");
    EXPECT_EQ(client.Command("close " + std::to_string(context)), "1");
    EXPECT_EQ(sim.Command("get 2/0/3,12/0/0,28/0/5"), "ok 0000");
    EXPECT_EQ(sim.Command("get 2/0/7,12/0/0,28/0/5"), "ok 0000");
}

// The open as the service log shows it, then an open whose last configuration step is refused:
// the copy it made is destroyed again.
TEST_F(Contexts, TheOpensRequestsAndItsUndoAreInTheServiceLog)
{
    TabletSim sim;
    ContextClient client;
    const unsigned context = client.Open("options=4");
    ASSERT_EQ(context, 0x0801u);
    // The relay thread's fetches of notifications are not the open's.
    const auto openWire = [&] {
        // Listen requests can fall anywhere among the others and would shift the positions counted
        // below.
        std::vector<std::string> lines = Wire(sim);
        std::erase_if(lines, [](const std::string& line) { return line.starts_with("cmd=Listen"); });
        return lines;
    };
    std::vector<std::string> wire = openWire();
    const auto create = std::find_if(wire.begin(), wire.end(), [](const std::string& l) { return l.starts_with("cmd=Create"); });
    ASSERT_NE(create, wire.end());
    // Positions before the create are counted back from it, so earlier traffic in the log does not
    // matter.
    EXPECT_EQ(create[-1], "cmd=Get keys=2/3/0,275/0/0 data=");
    EXPECT_EQ(create[-3].substr(0, 30), "cmd=Get keys=1/0/0,18/0/0,142/") << "the application object";
    EXPECT_EQ(create[-4], "cmd=Get keys=1/0/0,28/2/2 data=") << "the tablets switched on";
    const std::vector<std::string> tail(create + 1, wire.end());
    // Indexes 0 to 30 are the record's requests, 31 and 32 the owner window's, and 33 the status.
    // A request added to or dropped from the open changes this count and the indexes below.
    ASSERT_EQ(tail.size(), 34u) << "the record's 31 requests, the owner window's 2, the status";
    EXPECT_EQ(tail[0], "cmd=Get keys=2/0/0,12/0/0,92/0/0 data=") << "the tablet's axes";
    // Cut before the data, so the keys alone are compared.
    EXPECT_EQ(tail[2].substr(0, tail[2].find(" data=")), "cmd=Set keys=" + ContextChain(0, context, EParameterIDName));
    EXPECT_EQ(tail[30].substr(0, tail[30].find(" data=")), "cmd=Set keys=" + ContextChain(0, context, EParameterIDOrigin));
    EXPECT_EQ(tail[33], "cmd=Set keys=" + ContextChain(0, context, EParameterIDStatus) + " data=0000");

    ASSERT_EQ(sim.Command("fault status 0x802 count=1 param=139"), "ok");
    EXPECT_EQ(client.Open("options=4"), 0u);
    // The new list invalidates the create iterator; tail holds copies and is unaffected.
    wire = openWire();
    // 2050 is 0x0802, the handle the refused open had already been given.
    EXPECT_EQ(wire.back(), "cmd=Destroy keys=2/0/0,12/0/0,88/1/2050 data=");
    EXPECT_EQ(sim.Command("get 2/0/0,12/0/0,28/0/5"), "ok 0100") << "only the first context is left";
}

TEST_F(Contexts, ASavedContextIsRestored)
{
    TabletSim sim;
    ContextClient client;
    // Both extents differ from the client's defaults of 44705 and 27941, so a restore that fell
    // back to those would show.
    const unsigned context = client.Open("options=4 outextx=640 outexty=480");
    EXPECT_EQ(client.Command("save " + std::to_string(context)), "1");
    // Closed before the restore, so the values can come only from the client's save block.
    EXPECT_EQ(client.Command("close " + std::to_string(context)), "1");
    const std::string restored = client.Command("restore 1");
    ASSERT_NE(restored, "0");
    const std::string read = client.Command("get A " + restored);
    EXPECT_EQ(Field(read, offsetof(LOGCONTEXTA, lcOutExtX)), 640u);
    EXPECT_EQ(Field(read, offsetof(LOGCONTEXTA, lcOutExtY)), 480u);
}

}  // namespace
}  // namespace qor::test
