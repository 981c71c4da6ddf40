// The queue functions through the DLL in an application process, against tablet-sim.exe: a
// context made through OrvEventEx as the library's open makes one, filled by tablet-sim's pen and
// play commands, read with WTPacketsGet and WTPacket, two threads at once, a small queue that
// overflows; the records on the wire from tablet-sim's request log.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "include/wintab.h"
#include "tests/integration/link_processes.h"
#include "tests/support/client_requests.h"
#include "tests/support/scratch.h"

namespace qor::test {
namespace {

using Bytes = std::vector<unsigned char>;

// pkStatus, pkSerialNumber, pkX, pkY, pkNormalPressure.
constexpr unsigned kPacketData = 0x0592;
// Five fields of four bytes each, in the order listed above: the serial is the second, at 4, and
// the pressure the fifth, at 16.
constexpr std::size_t kPacketSize = 20;
constexpr std::size_t kSerialAt = 4;
constexpr unsigned kQueueError = 0x02;  // TPS_QUEUE_ERR

// Reads a little-endian 32-bit value. Past the end it gives 0xDEADBEEF, so a short answer fails a
// comparison instead of reading outside the vector. The top byte is cast before its shift because
// a value of 0x80 or more would not fit a signed int.
std::uint32_t Word(const Bytes& bytes, std::size_t at)
{
    return at + 4 <= bytes.size() ? bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24
                                  : 0xDEADBEEF;
}

// One answer of the client. `bytes` is the whole buffer asked for, including the part the call
// left untouched, so only the first `result` packets in it mean anything.
struct Read {
    int result = 0;
    Bytes bytes;
    bool overrun = false;

    // Goes by the claimed count, not by the bytes present: packets claimed beyond the buffer show
    // up as 0xDEADBEEF, and a result of zero or less gives an empty list.
    std::vector<std::uint32_t> Serials() const
    {
        std::vector<std::uint32_t> serials;
        for (int i = 0; i < result; ++i)
            serials.push_back(Word(bytes, i * kPacketSize + kSerialAt));
        return serials;
    }
    std::uint32_t Status(int i) const { return Word(bytes, i * kPacketSize); }
};

// A layout with the handle, and its record as this application lays it out: the handle as wide
// as a pointer, then the items, the record padded to its alignment (16 bytes in a 32-bit
// process; 24 in a 64-bit one, of which 4 are padding).
constexpr unsigned kHandlePacketData = PK_CONTEXT | PK_SERIAL_NUMBER | PK_X | PK_NORMAL_PRESSURE;
struct HandlePacket {
    HCTX context;
    UINT serial;
    LONG x;
    UINT pressure;
};
static_assert(sizeof(HandlePacket) == (sizeof(void*) == 8 ? 24 : 16));
constexpr std::size_t kHandleItemsEnd = offsetof(HandlePacket, pressure) + sizeof(UINT);

// The `count` records of a read, each with its padding, which must be zero.
struct HandleRecords {
    std::vector<HandlePacket> packets;
    std::vector<Bytes> paddings;
};
HandleRecords RecordsOf(const Bytes& bytes, int count)
{
    HandleRecords records;
    for (int i = 0; i < count && (i + 1) * sizeof(HandlePacket) <= bytes.size(); ++i) {
        const unsigned char* record = bytes.data() + i * sizeof(HandlePacket);
        HandlePacket packet;
        std::memcpy(&packet, record, sizeof packet);
        records.packets.push_back(packet);
        records.paddings.emplace_back(record + kHandleItemsEnd, record + sizeof(HandlePacket));
    }
    return records;
}

// Both ends are included, and first above last gives an empty list. `last` must be below
// 0xFFFFFFFF, as the loop ends by passing it.
std::vector<std::uint32_t> SerialRange(std::uint32_t first, std::uint32_t last)
{
    std::vector<std::uint32_t> serials;
    for (std::uint32_t serial = first; serial <= last; ++serial)
        serials.push_back(serial);
    return serials;
}

class QueueIntegration : public ::testing::Test {
protected:
    QueueIntegration() : m_client(ProgramDirectory(), L"queue_client.exe")
    {
        EXPECT_EQ(m_client.Command("load"), "ok");
        m_handle = Open();
    }

    // Opens the default context with this layout, every item in its move mask, enabled (on top of
    // the others: the pen's packets go to it).
    unsigned Open(unsigned data = kPacketData)
    {
        const unsigned handle = static_cast<unsigned>(std::stoul(m_client.Command("open " + std::to_string(data))));
        EXPECT_NE(handle, 0u);
        return handle;
    }
    void Pens(int count)
    {
        for (int i = 0; i < count; ++i, ++m_fed)
            ASSERT_EQ(m_sim.Command("pen tablet=0 x=" + std::to_string(1000 + m_fed % 2) + " y=1000 pressure=100"), "ok");
    }
    Read Get(const std::string& verb, unsigned number, std::size_t packets)
    {
        std::istringstream reply(m_client.Command(verb + " " + std::to_string(m_handle) + " " + std::to_string(number) +
                                                  " " + std::to_string(packets * kPacketSize)));
        Read read;
        std::string hex, overrun;
        reply >> read.result >> hex >> overrun;
        read.bytes = FromHex(hex == "-" ? "" : hex);
        read.overrun = overrun == "overrun";
        return read;
    }
    std::string Client(const std::string& verb, const std::string& more = "")
    {
        return m_client.Command(verb + " " + std::to_string(m_handle) + more);
    }
    // The logged queue requests' "cmd=… keys=… data=…" parts, of one command or all.
    std::vector<std::string> QueueWire(const std::string& command = "") const
    {
        std::vector<std::string> wire;
        for (const std::string& line : m_sim.Requests(command + " " + QueueKeys() + " ")) {
            const auto command = line.find("cmd=");
            wire.push_back(line.substr(command, line.find(" status=") - command));
        }
        return wire;
    }
    std::string QueueKeys() const { return "keys=14/0/0,17/1/" + std::to_string(m_handle) + ",86/0/0"; }

    // Declared before the client, so the simulator is ready before the client starts and is still
    // there when the client is destroyed.
    TabletSim m_sim;
    LinkClient m_client;
    unsigned m_handle = 0;
    int m_fed = 0;
};

TEST_F(QueueIntegration, APlayedStrokeIsReadInOrderAndTheReadsRecordIsOnTheWire)
{
    ScratchDirectory scratch;
    const std::wstring script = scratch.Path(L"stroke.txt");
    std::ofstream(Narrow(script)) << "0  x=10000 y=10000 pressure=0\n"
                                     "40 x=12000 y=10500 pressure=3000 buttons=1\n";
    // The room is made before playing, so that the readings of the stroke fit and none is lost to
    // overflow.
    ASSERT_EQ(Client("setsize", " 64"), "1");
    const std::string played = m_sim.Command("play " + Narrow(script));
    ASSERT_EQ(played.rfind("ok ", 0), 0u) << played;
    // How many readings a stroke becomes is the simulator's choice, so the count is taken from its
    // answer, after the three characters of "ok ".
    const int readings = std::stoi(played.substr(3));
    ASSERT_GE(readings, 2);

    const Read read = Get("get", 64, 64);
    EXPECT_EQ(read.result, readings);
    EXPECT_EQ(read.Serials(), SerialRange(1, static_cast<std::uint32_t>(readings)));
    EXPECT_FALSE(read.overrun);
    EXPECT_EQ(Word(read.bytes, 16), 0u) << "the first reading's pressure";
    EXPECT_EQ(Word(read.bytes, (readings - 1) * kPacketSize + 16), 3000u) << "the last one's";

    // dwSize 40, mode 0, no range, 64 packets at most, 0 up to the buffer's address (twice).
    const auto wire = QueueWire();
    ASSERT_EQ(wire.size(), 1u);
    const std::string record = "cmd=Get " + QueueKeys() + " data=28000000" "00000000" "0000" "0000" "4000" "0000" "0000"
                               "0000" "00000000";
    EXPECT_EQ(wire[0].substr(0, record.size()), record);
    // The record above is 24 bytes; 32 more hex digits are two 8-byte addresses, which makes the
    // 40 of dwSize. Their value changes from run to run, so only their equality is checked.
    EXPECT_EQ(wire[0].size(), record.size() + 32);
    EXPECT_EQ(wire[0].substr(record.size(), 16), wire[0].substr(record.size() + 16)) << "the address, twice";
}

TEST_F(QueueIntegration, WTPacketReadsOnePacketAndDropsEveryOlderOne)
{
    Pens(6);
    // Of serials 1 to 6, asking for 4 returns it and removes 1 to 3 as well, leaving 5 and 6.
    const Read read = Get("packet", 4, 1);
    EXPECT_EQ(read.result, 1);
    EXPECT_EQ(read.Serials(), std::vector<std::uint32_t>{4});
    EXPECT_FALSE(read.overrun);
    EXPECT_EQ(Client("bounds"), "1 5 6");
    EXPECT_EQ(Get("packet", 3, 1).result, 0) << "gone with the older ones";
    EXPECT_EQ(Client("bounds"), "1 5 6");
    // The miss was sent too: each call logs one Flush with the wanted serial from the seventh byte
    // on, 4 and then 3. Asking for 3 must leave the newer packets alone.
    EXPECT_EQ(QueueWire("cmd=Flush"), (std::vector<std::string>{
                               "cmd=Flush " + QueueKeys() + " data=010000000000040000000000",
                               "cmd=Flush " + QueueKeys() + " data=010000000000030000000000",
                           }));
}

TEST_F(QueueIntegration, TwoThreadsReadingOneQueueGetEveryPacketExactlyOnce)
{
    constexpr int kPackets = 300;
    // Larger than the 300 packets fed, so a gap in the serials can only come from the reading.
    ASSERT_EQ(Client("setsize", " 1024"), "1");
    Pens(kPackets);
    std::istringstream reply(Client("race", " 5 " + std::to_string(kPacketSize) + " " + std::to_string(kSerialAt)));
    std::size_t first = 0, second = 0;
    reply >> first >> second;
    std::vector<std::uint32_t> serials;
    for (std::uint32_t serial; reply >> serial;)
        serials.push_back(serial);
    // How the packets are shared between the threads is up to the scheduler, so only the sum is
    // checked. The merged list must be exactly 1 to 300: a lost packet or one read twice would
    // break it.
    EXPECT_EQ(first + second, static_cast<std::size_t>(kPackets));
    EXPECT_EQ(serials, SerialRange(1, kPackets));
}

TEST_F(QueueIntegration, ASmallQueueOverflowsIntoTheQueueErrorAndNothingIsCorrupted)
{
    ASSERT_EQ(Client("setsize", " 4"), "1");
    EXPECT_EQ(Client("size"), "4");
    // Four of the seven fit. The oldest are kept, 1 to 4, and the newcomers 5 to 7 are dropped.
    Pens(7);
    EXPECT_EQ(Client("bounds"), "1 1 4");
    const Read full = Get("get", 8, 8);
    ASSERT_EQ(full.result, 4);
    EXPECT_EQ(full.Serials(), SerialRange(1, 4));
    EXPECT_FALSE(full.overrun);
    // The client fills its buffer with 0xEE before the call, so the 80 bytes behind the four
    // packets must still hold it.
    EXPECT_EQ(Bytes(full.bytes.begin() + 4 * kPacketSize, full.bytes.end()), Bytes(4 * kPacketSize, 0xEE))
        << "nothing written after the packets that came";
    // Dropped packets used up their serials, so the next two are 8 and 9. The loss is marked on
    // the first packet queued after it and not on the second.
    Pens(2);
    const Read after = Get("get", 8, 8);
    ASSERT_EQ(after.result, 2);
    EXPECT_EQ(after.Serials(), (std::vector<std::uint32_t>{8, 9}));
    EXPECT_EQ(after.Status(0) & kQueueError, kQueueError);
    EXPECT_EQ(after.Status(1) & kQueueError, 0u);
    EXPECT_EQ(Client("bounds"), "0 0 0") << "empty";
}

// Every packet read hands over this application's own records, each read into a buffer of
// exactly as many records as it asks for: the handle at its full width, the padding zero,
// nothing written past the buffer.
TEST_F(QueueIntegration, EveryReadHandsOverTheApplicationsOwnRecords)
{
    const unsigned handle = Open(kHandlePacketData);
    ASSERT_NE(handle, 0u);
    Pens(8);  // the queue's default size
    const std::string h = " " + std::to_string(handle) + " ";
    const struct {
        std::string words;  // the read's, but for its buffer's bytes
        int room;           // records the buffer takes
        int result;
        std::vector<std::uint32_t> serials;
    } reads[] = {
        {"peek" + h + "2", 2, 2, {1, 2}},
        {"get" + h + "2", 2, 2, {1, 2}},
        {"packet" + h + "3", 1, TRUE, {3}},
        {"datapeek" + h + "4 5 2", 2, 2, {4, 5}},
        {"dataget" + h + "4 6 3", 3, 3, {4, 5, 6}},
        {"get" + h + "8", 8, 2, {7, 8}},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.words);
        const std::size_t bytes = r.room * sizeof(HandlePacket);
        std::istringstream reply(m_client.Command(r.words + " " + std::to_string(bytes)));
        int result = 0;
        std::string hex, overrun;
        reply >> result >> hex >> overrun;
        EXPECT_EQ(result, r.result);
        EXPECT_EQ(overrun, "");
        const Bytes read = FromHex(hex);
        const int count = static_cast<int>(r.serials.size());
        const HandleRecords records = RecordsOf(read, count);
        ASSERT_EQ(records.packets.size(), r.serials.size());
        for (int p = 0; p < count; ++p) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(records.packets[p].context), handle) << "packet " << p;
            EXPECT_EQ(records.packets[p].serial, r.serials[p]);
            EXPECT_EQ(records.packets[p].pressure, 100u);
            EXPECT_EQ(records.paddings[p], Bytes(records.paddings[p].size(), 0));
        }
        EXPECT_EQ(Bytes(read.begin() + count * sizeof(HandlePacket), read.end()),
                  Bytes((r.room - count) * sizeof(HandlePacket), 0xEE))
            << "nothing written after the packets that came";
    }
}

#if defined(_WIN64)
// One of two tablets alike but for their system IDs, so that the same readings make the same
// packets on both (pkCursor, which names the tablet, is left out of the layout).
std::string TwinTablet(int systemId)
{
    const std::string id = std::to_string(systemId);
    return "[tablet " + id + "]\n"
           "packet data = 0x05FF\n"
           "x = 0 20000 centimeters 1000\n"
           "y = 0 10000 centimeters 1000\n"
           "pressure = 0 1023 none 0\n"
           "[transducer " + id + ".1]\n"
           "name = Pen\n"
           "packet data = 0x05FF\n";
}

// The same layout as a 32-bit application lays it out: the wire's record.
struct NarrowHandlePacket {
    std::uint32_t context;
    UINT serial;
    LONG x;
    UINT pressure;
};
static_assert(sizeof(NarrowHandlePacket) == 16);

// A 32-bit and a 64-bit application on one tablet-sim at once, each with a context on its own
// twin tablet: fed the same readings, each reads the same packets, the 64-bit one in its own
// records. Run by the 64-bit tests, whose library this is about.
TEST(BothBitnesses, OneServiceGivesAThirtyTwoAndASixtyFourBitClientTheSamePackets)
{
    ScratchDirectory scratch;
    const std::wstring setup = scratch.Path(L"twins.ini");
    std::ofstream(Narrow(setup)) << TwinTablet(3) << TwinTablet(4);
    TabletSim sim(L"--config \"" + setup + L"\"");
    LinkClient narrow(ServiceDirectory(), L"queue_client.exe");
    LinkClient wide(ProgramDirectory(), L"queue_client.exe");
    ASSERT_EQ(narrow.Command("load"), "ok");
    ASSERT_EQ(wide.Command("load"), "ok");
    const std::string data = std::to_string(kHandlePacketData);
    const unsigned narrowHandle = static_cast<unsigned>(std::stoul(narrow.Command("open " + data + " 3")));
    const unsigned wideHandle = static_cast<unsigned>(std::stoul(wide.Command("open " + data + " 4")));
    ASSERT_NE(narrowHandle, 0u);
    ASSERT_NE(wideHandle, 0u);
    const DWORD low = std::min(narrow.Id(), wide.Id()), high = std::max(narrow.Id(), wide.Id());
    EXPECT_EQ(sim.Command("clients"), "ok " + std::to_string(low) + " " + std::to_string(high));

    constexpr int kReadings = 6;
    for (int i = 0; i < kReadings; ++i) {
        const std::string reading = " x=" + std::to_string(2000 + 1500 * i) + " y=" + std::to_string(1000 + 700 * i) +
                                    " pressure=" + std::to_string(100 * i);
        ASSERT_EQ(sim.Command("pen tablet=3" + reading), "ok");
        ASSERT_EQ(sim.Command("pen tablet=4" + reading), "ok");
    }
    const auto read = [](LinkClient& client, unsigned handle, std::size_t record) {
        std::istringstream reply(client.Command("get " + std::to_string(handle) + " 8 " + std::to_string(8 * record)));
        int result = 0;
        std::string hex, overrun;
        reply >> result >> hex >> overrun;
        EXPECT_EQ(overrun, "");
        Bytes bytes = FromHex(hex);
        bytes.resize(static_cast<std::size_t>(std::max(result, 0)) * record);
        return bytes;
    };
    const Bytes narrowRead = read(narrow, narrowHandle, sizeof(NarrowHandlePacket));
    const Bytes wideRead = read(wide, wideHandle, sizeof(HandlePacket));
    ASSERT_EQ(narrowRead.size(), kReadings * sizeof(NarrowHandlePacket));
    const HandleRecords wideRecords = RecordsOf(wideRead, kReadings);
    ASSERT_EQ(wideRecords.packets.size(), static_cast<std::size_t>(kReadings));
    for (int i = 0; i < kReadings; ++i) {
        SCOPED_TRACE("packet " + std::to_string(i));
        NarrowHandlePacket expected;
        std::memcpy(&expected, narrowRead.data() + i * sizeof expected, sizeof expected);
        const HandlePacket& got = wideRecords.packets[i];
        EXPECT_EQ(expected.context, narrowHandle);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(got.context), wideHandle);
        EXPECT_EQ(got.serial, expected.serial);
        EXPECT_EQ(got.x, expected.x);
        EXPECT_EQ(got.pressure, expected.pressure);
        EXPECT_EQ(got.pressure, 100u * i);
        EXPECT_EQ(wideRecords.paddings[i], Bytes(4, 0));
    }
}
#endif

// tablet-sim's hostile answers over its command channel: a read the library cannot take apart
// fails, and packets attached or claimed beyond the buffer never reach past it.
TEST_F(QueueIntegration, HostileAnswersNeverReachPastTheBuffer)
{
    ASSERT_EQ(Client("setsize", " 64"), "1");
    constexpr int kAny = -1;  // any count up to the two asked for
    const struct {
        const char* command;
        int result;
    } switches[] = {
        {"fault corrupt", 0},
        {"fault blob-size 0xFFFFFFFF", 0},
        {"fault keys 10", 0},
        {"fault extra-packets 1000", 2},
        {"fault packet-count 0xFFFF", 2},
        {"fault garbage", kAny},
        {"fault long 4096", kAny},
    };
    for (const auto& hostile : switches) {
        SCOPED_TRACE(hostile.command);
        // Each round feeds four packets and asks for two, so this read empties what the last round
        // left.
        ASSERT_GE(Get("get", 64, 64).result, 0) << "an empty queue";
        Pens(4);
        ASSERT_EQ(m_sim.Command(hostile.command), "ok");
        // The buffer has room for two packets while four are queued, so an answer carrying or
        // claiming more would show as an overrun or a result above 2.
        const Read read = Get("get", 2, 2);
        // Cleared straight after the one read it is meant for; otherwise the next round's emptying
        // read would meet the fault too.
        ASSERT_EQ(m_sim.Command("fault clear"), "ok");
        EXPECT_FALSE(read.overrun);
        EXPECT_GE(read.result, 0);
        EXPECT_LE(read.result, 2);
        if (hostile.result != kAny)
            EXPECT_EQ(read.result, hostile.result);
    }
}

}  // namespace
}  // namespace qor::test
