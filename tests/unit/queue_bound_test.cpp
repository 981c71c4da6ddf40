// The caller's buffer bounds every queue read: the packet size of the layout this process gave
// the context, and a service that attaches more than the buffer takes or claims
// more than it sent, against a buffer that ends at a page no one may touch.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include "link/image_bytes.h"
#include "ops/operations.h"
#include "ops/packet_size.h"
#include "tests/unit/guarded_buffer.h"
#include "tests/unit/queue_context.h"

namespace qor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using service::Answer;
using service::Fault;
using service::Key;
using service::KeyChain;
using service::Request;

HCTX AsHandle(std::uint32_t value) { return reinterpret_cast<HCTX>(static_cast<std::uintptr_t>(value)); }
std::uint32_t ValueOf(HCTX hCtx) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hCtx)); }

// The size follows from the data mask alone. 0x3FFF sets fourteen items: twelve of 4 bytes and two
// of 12, 72 in all. PK_ROTATION with PK_BUTTONS is 12 + 4 = 16, also when PK_BUTTONS is in the
// mode mask.
TEST(PacketSizeOf, FourBytesAnItemTwelveForOrientationAndRotationWhateverTheMode)
{
    const struct {
        WTPKT data;
        WTPKT mode;
        std::uint32_t size;
    } cases[] = {
        {0, 0, 0},
        {PK_X, 0, 4},
        {PK_X | PK_Y, PK_X | PK_Y, 8},
        {PK_ORIENTATION, 0, 12},
        {PK_ROTATION | PK_BUTTONS, PK_BUTTONS, 16},
        {0x3FFF, 0, 12 * 4 + 2 * 12},
        {0xFFFFC000, 0, 0},  // no PACKET item
    };
    for (const auto& c : cases)
        EXPECT_EQ(PacketSizeOf(c.data, c.mode), c.size) << std::hex << c.data;
}

// `packets` packets of the test context's size, right before the guard page.
std::uint8_t* PacketsAtGuard(const GuardedBuffer& guard, std::size_t packets)
{
    return guard.Place(packets * kQueuePacketSize);
}

// A service that answers every queue read with `attached` bytes of packets (0xAB) and claims
// `claimed` packets copied and found; flushes are answered as they came.
void AttachAndClaim(std::size_t attached, std::uint16_t claimed)
{
    // In the record that goes back, offset 14 holds the number of attached bytes, offset 16 the
    // packets copied and offset 18 the packets found, each 16 bits wide. The packets themselves
    // travel apart from the record.
    UseAnswers([=](const Request& request) -> Answer {
        Bytes record = request.data;
        if (request.command != ECommand::Get)
            return {kStatusSuccess, record, {}};
        WriteLe(std::span(record), 14, static_cast<std::uint16_t>(attached));
        WriteLe(std::span(record), 16, claimed);
        WriteLe(std::span(record), 18, claimed);
        return {kStatusSuccess, record, {}, Bytes(attached, 0xAB)};
    });
}

class QueueBound : public QueueTest {};

TEST_F(QueueBound, AServiceThatAttachesMoreThanTheBufferTakesWritesNothingPastIt)
{
    GuardedBuffer guard;
    std::uint8_t* const three = PacketsAtGuard(guard, 3);
    // Both buffers end at the guard page, so `one` is the last third of `three`. That is why the
    // final byte of `three` can be checked for the single-packet call too.
    std::uint8_t* const one = PacketsAtGuard(guard, 1);
    int copied = -1;
    const struct {
        const char* what;
        std::function<int()> call;
        int result;
        std::uint8_t* buffer;
    } cases[] = {
        {"WTPacketsGet", [&] { return _WTPacketsGet(Context(), 3, three); }, 3, three},
        {"WTPacketsPeek", [&] { return _WTPacketsPeek(Context(), 3, three); }, 3, three},
        {"WTDataGet's count", [&] { _WTDataGet(Context(), 1, 9, 3, three, &copied); return copied; }, 3, three},
        {"WTDataPeek's count", [&] { _WTDataPeek(Context(), 1, 9, 3, three, &copied); return copied; }, 3, three},
        {"WTPacket", [&] { return _WTPacket(Context(), 4, one); }, TRUE, one},
    };
    // 4096 bytes and 65535 packets are far beyond the three packets of room, so a read that
    // trusted either number would run into the guard page.
    AttachAndClaim(4096, 0xFFFF);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases write to the same memory, so the bytes of one must be wiped before the next is
        // judged.
        guard.Clear();
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(guard.WrittenBefore(c.buffer), 0u) << "nothing before the buffer either";
        EXPECT_EQ(c.buffer[0], 0xAB);
        EXPECT_EQ(three[3 * kQueuePacketSize - 1], 0xAB) << "the buffer filled up to the guard page";
    }
}

TEST_F(QueueBound, OnlyPacketsThatArrivedWholeAreCounted)
{
    const struct {
        const char* what;
        std::size_t attached;
        std::uint16_t claimed;
        int counted;
    } cases[] = {
        {"claims three, brings two", 2 * kQueuePacketSize, 3, 2},
        {"brings one and a half", kQueuePacketSize + kQueuePacketSize / 2, 2, 1},
        {"brings none", 0, 3, 0},
        {"claims fewer than it brings", 3 * kQueuePacketSize, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AttachAndClaim(c.attached, c.claimed);
        Bytes packets(4 * kQueuePacketSize);
        int copied = -1;
        EXPECT_EQ(_WTPacketsGet(Context(), 4, packets.data()), c.counted);
        EXPECT_EQ(_WTPacketsPeek(Context(), 4, packets.data()), c.counted);
        EXPECT_EQ(_WTDataGet(Context(), 1, 9, 4, packets.data(), &copied), c.claimed) << "found, as the service says";
        EXPECT_EQ(copied, c.counted);
        EXPECT_EQ(_WTPacket(Context(), 1, packets.data()), c.counted != 0 ? TRUE : FALSE) << "its one packet arrived";
    }
    AttachAndClaim(4 * kQueuePacketSize, 4);
    EXPECT_EQ(_WTPacketsPeek(Context(), 4, nullptr), 4) << "without a buffer nothing is written: the service's count";
}

std::vector<std::int32_t> Parameters(const std::vector<service::RequestRecord>& records)
{
    std::vector<std::int32_t> parameters;
    for (const auto& record : records)
        parameters.push_back(record.request.Parameter());
    return parameters;
}

// Each packet read of `packets` packets into the buffer at `at`.
struct PacketRead {
    const char* what;
    std::function<int(HCTX, int, std::uint8_t*)> call;
};

const PacketRead kPacketReads[] = {
    {"WTPacketsGet", [](HCTX h, int n, std::uint8_t* at) { return _WTPacketsGet(h, n, at); }},
    {"WTPacketsPeek", [](HCTX h, int n, std::uint8_t* at) { return _WTPacketsPeek(h, n, at); }},
    {"WTDataGet", [](HCTX h, int n, std::uint8_t* at) { int c = 0; _WTDataGet(h, 1, 0x7FFF, n, at, &c); return c; }},
    {"WTDataPeek", [](HCTX h, int n, std::uint8_t* at) { int c = 0; _WTDataPeek(h, 1, 0x7FFF, n, at, &c); return c; }},
    {"WTPacket", [](HCTX h, int, std::uint8_t* at) {
         UINT oldest = 0, newest = 0;
         _WTQueuePacketsEx(h, &oldest, &newest);
         return static_cast<int>(_WTPacket(h, newest, at));
     }},
};

TEST_F(QueueBound, ARefusedSetKeepsTheLayoutTheCallerGaveWhateverTheServiceAnswers)
{
    LOGCONTEXTA wider = {};
    wider.lcPktData = kQueuePacketData | PK_ORIENTATION | PK_ROTATION;
    Service().Faults().Add(Fault::Status(0x801));
    EXPECT_FALSE(_WTSet(Context(), &wider));
    Service().Faults().Clear();
    // The service went on to the wider layout all the same: its packets are 36 bytes now.
    const WTPKT data = wider.lcPktData;
    SetContextValue(EParameterIDPacketData, {static_cast<std::uint8_t>(data), static_cast<std::uint8_t>(data >> 8), 0, 0});
    GuardedBuffer guard;
    for (const PacketRead& read : kPacketReads) {
        SCOPED_TRACE(read.what);
        Feed(8);
        guard.Clear();
        const int packets = std::string_view(read.what) == "WTPacket" ? 1 : 8;
        std::uint8_t* const buffer = PacketsAtGuard(guard, packets);  // sized by the layout it gave
        Service().Log().Clear();
        EXPECT_EQ(read.call(Context(), packets, buffer), packets == 1 ? TRUE : packets);
        EXPECT_EQ(guard.WrittenBefore(buffer), 0u);
        for (const auto& record : Requests())
            EXPECT_NE(record.request.Parameter(), EParameterIDPacketData) << "the service is not asked for the layout";
        _WTPacketsGet(Context(), 64, nullptr);
    }
}

TEST_F(QueueBound, ACopyOfAContextOnAllTabletsReadsByThatContextsLayout)
{
    const HCTX allTablets = AsHandle(ValueOf(Context()) & 0x7FF);
    ForgetPacketLayout(Context());
    RememberPacketLayout(allTablets, kQueuePacketData, 0);
    Feed(2);
    Service().Log().Clear();
    Bytes packets(2 * kQueuePacketSize);
    EXPECT_EQ(_WTPacketsGet(Context(), 2, packets.data()), 2);
    EXPECT_EQ(Parameters(Requests()), std::vector<std::int32_t>{EParameterIDQueue});
    ForgetPacketLayout(allTablets);
}

TEST_F(QueueBound, AHandleThisProcessDidNotOpenIsNotReadButWTPacketStillDrops)
{
    const HCTX unknown = AsHandle(ValueOf(Context()) + 4);  // a context number no one opened
    Bytes packets(4 * kQueuePacketSize, GuardedBuffer::kUntouched);
    int copied = -1;
    EXPECT_EQ(_WTPacketsGet(unknown, 4, packets.data()), 0);
    EXPECT_EQ(_WTPacketsPeek(unknown, 4, packets.data()), 0);
    EXPECT_EQ(_WTDataGet(unknown, 1, 2, 4, packets.data(), &copied), 0);
    EXPECT_EQ(_WTDataPeek(unknown, 1, 2, 4, packets.data(), &copied), 0);
    EXPECT_EQ(copied, -1);
    EXPECT_TRUE(Requests().empty()) << "neither its layout nor its queue is asked for";
    const std::string line = "ContextPacketSize - hCtx " + std::to_string(ValueOf(unknown)) + " was not opened by this process\r\n";
    const auto lines = TakeTraceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 4);

    Feed(3);
    Service().Log().Clear();
    EXPECT_FALSE(_WTPacket(unknown, 2, packets.data()));
    EXPECT_EQ(Parameters(Requests()), std::vector<std::int32_t>{EParameterIDQueue});
    EXPECT_EQ(Requests().back().request.command, ECommand::Flush);
    EXPECT_EQ(packets, Bytes(4 * kQueuePacketSize, GuardedBuffer::kUntouched));
}

TEST_F(QueueBound, NoLayoutOfAnOpenContextGivesWayHoweverManyAreOpen)
{
    std::vector<HCTX> others;
    for (std::uint32_t n = 0; n < 1000; ++n)
        others.push_back(AsHandle(0x10000 + n));
    for (const HCTX other : others)
        ASSERT_TRUE(RememberPacketLayout(other, PK_X, 0));
    Feed(1);
    Bytes packets(kQueuePacketSize);
    EXPECT_EQ(_WTPacketsGet(Context(), 1, packets.data()), 1);
    for (const HCTX other : others)
        ForgetPacketLayout(other);
    EXPECT_EQ(Parameters(Requests()), std::vector<std::int32_t>{EParameterIDQueue});
}

}  // namespace
}  // namespace qor::test
