// The queue functions through the DLL in an application process, against tablet-sim.exe: a
// context made through OrvEventEx as the library's open makes one, filled by tablet-sim's pen and
// play commands, read with WTPacketsGet and WTPacket, two threads at once, a small queue that
// overflows; the records on the wire from tablet-sim's request log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/integration/link_processes.h"
#include "tests/support/client_requests.h"
#include "tests/support/scratch.h"

namespace qor::test {
namespace {

using Bytes = std::vector<unsigned char>;

// pkStatus, pkSerialNumber, pkX, pkY, pkNormalPressure.
constexpr unsigned kPacketData = 0x0592;
constexpr std::size_t kPacketSize = 20;
constexpr std::size_t kSerialAt = 4;
constexpr unsigned kQueueError = 0x02;  // TPS_QUEUE_ERR

std::uint32_t Word(const Bytes& bytes, std::size_t at)
{
    return at + 4 <= bytes.size() ? bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24
                                  : 0xDEADBEEF;
}

struct Read {
    int result = 0;
    Bytes bytes;
    bool overrun = false;

    std::vector<std::uint32_t> Serials() const
    {
        std::vector<std::uint32_t> serials;
        for (int i = 0; i < result; ++i)
            serials.push_back(Word(bytes, i * kPacketSize + kSerialAt));
        return serials;
    }
    std::uint32_t Status(int i) const { return Word(bytes, i * kPacketSize); }
};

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

    // Opens the default context with the test's layout, every item in its move mask, enabled.
    unsigned Open()
    {
        const unsigned handle = static_cast<unsigned>(std::stoul(m_client.Command("open " + std::to_string(kPacketData))));
        EXPECT_NE(handle, 0u);
        return handle;
    }
    void Pens(int count)
    {
        for (int i = 0; i < count; ++i, ++m_fed)
            ASSERT_EQ(m_sim.Command("pen tablet=1 x=" + std::to_string(1000 + m_fed % 2) + " y=1000 pressure=100"), "ok");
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
    ASSERT_EQ(Client("setsize", " 64"), "1");
    const std::string played = m_sim.Command("play " + Narrow(script));
    ASSERT_EQ(played.rfind("ok ", 0), 0u) << played;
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
    EXPECT_EQ(wire[0].size(), record.size() + 32);
    EXPECT_EQ(wire[0].substr(record.size(), 16), wire[0].substr(record.size() + 16)) << "the address, twice";
}

TEST_F(QueueIntegration, WTPacketReadsOnePacketAndDropsEveryOlderOne)
{
    Pens(6);
    const Read read = Get("packet", 4, 1);
    EXPECT_EQ(read.result, 1);
    EXPECT_EQ(read.Serials(), std::vector<std::uint32_t>{4});
    EXPECT_FALSE(read.overrun);
    EXPECT_EQ(Client("bounds"), "1 5 6");
    EXPECT_EQ(Get("packet", 3, 1).result, 0) << "gone with the older ones";
    EXPECT_EQ(Client("bounds"), "1 5 6");
    EXPECT_EQ(QueueWire("cmd=Flush"), (std::vector<std::string>{
                               "cmd=Flush " + QueueKeys() + " data=010000000000040000000000",
                               "cmd=Flush " + QueueKeys() + " data=010000000000030000000000",
                           }));
}

TEST_F(QueueIntegration, TwoThreadsReadingOneQueueGetEveryPacketExactlyOnce)
{
    constexpr int kPackets = 300;
    ASSERT_EQ(Client("setsize", " 1024"), "1");
    Pens(kPackets);
    std::istringstream reply(Client("race", " 5 " + std::to_string(kPacketSize) + " " + std::to_string(kSerialAt)));
    std::size_t first = 0, second = 0;
    reply >> first >> second;
    std::vector<std::uint32_t> serials;
    for (std::uint32_t serial; reply >> serial;)
        serials.push_back(serial);
    EXPECT_EQ(first + second, static_cast<std::size_t>(kPackets));
    EXPECT_EQ(serials, SerialRange(1, kPackets));
}

TEST_F(QueueIntegration, ASmallQueueOverflowsIntoTheQueueErrorAndNothingIsCorrupted)
{
    ASSERT_EQ(Client("setsize", " 4"), "1");
    EXPECT_EQ(Client("size"), "4");
    Pens(7);
    EXPECT_EQ(Client("bounds"), "1 1 4");
    const Read full = Get("get", 8, 8);
    ASSERT_EQ(full.result, 4);
    EXPECT_EQ(full.Serials(), SerialRange(1, 4));
    EXPECT_FALSE(full.overrun);
    EXPECT_EQ(Bytes(full.bytes.begin() + 4 * kPacketSize, full.bytes.end()), Bytes(4 * kPacketSize, 0xEE))
        << "nothing written after the packets that came";
    Pens(2);
    const Read after = Get("get", 8, 8);
    ASSERT_EQ(after.result, 2);
    EXPECT_EQ(after.Serials(), (std::vector<std::uint32_t>{8, 9}));
    EXPECT_EQ(after.Status(0) & kQueueError, kQueueError);
    EXPECT_EQ(after.Status(1) & kQueueError, 0u);
    EXPECT_EQ(Client("bounds"), "0 0 0") << "empty";
}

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
        ASSERT_GE(Get("get", 64, 64).result, 0) << "an empty queue";
        Pens(4);
        ASSERT_EQ(m_sim.Command(hostile.command), "ok");
        const Read read = Get("get", 2, 2);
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
