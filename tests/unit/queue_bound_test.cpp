// The caller's buffer bounds every queue read: the packet size each read learns (remembered, or
// read from the service once), and a service that attaches more than the buffer takes or claims
// more than it sent, against a buffer that ends at a page no one may touch.
#include <windows.h>

#include <functional>

#include "link/image_bytes.h"
#include "ops/operations.h"
#include "ops/packet_size.h"
#include "tests/unit/guarded_buffer.h"
#include "tests/unit/queue_context.h"

namespace qor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using service::Answer;
using service::Key;
using service::KeyChain;
using service::Request;

HCTX AsHandle(std::uint32_t value) { return reinterpret_cast<HCTX>(static_cast<std::uintptr_t>(value)); }
std::uint32_t ValueOf(HCTX hCtx) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hCtx)); }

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
    AttachAndClaim(4096, 0xFFFF);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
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

KeyChain LayoutChain(std::uint32_t handle, std::int32_t parameter)
{
    return {{0, EObjectIDTablet, 0, {}}, {0, EObjectIDTabletMgr, 0, {}}, {1, EObjectIDContext, handle, {}},
            {0, parameter, 0, {}}};
}

std::vector<std::int32_t> Parameters(const std::vector<service::RequestRecord>& records)
{
    std::vector<std::int32_t> parameters;
    for (const auto& record : records)
        parameters.push_back(record.request.Parameter());
    return parameters;
}

TEST_F(QueueBound, AnUnknownHandlesLayoutIsReadFromTheServiceOnceAndBoundsTheRead)
{
    // Orientation makes the packets twice as large as the layout the fixture remembered.
    constexpr WTPKT kData = kQueuePacketData | PK_ORIENTATION;
    SetContextValue(EParameterIDPacketData, {static_cast<std::uint8_t>(kData), static_cast<std::uint8_t>(kData >> 8), 0, 0});
    ForgetPacketLayout(Context());
    Feed(3);
    Service().Log().Clear();

    GuardedBuffer guard;
    std::uint8_t* const two = PacketsAtGuard(guard, 2 * 2);
    ASSERT_EQ(_WTPacketsGet(Context(), 2, two), 2);
    EXPECT_EQ(ReadLe<std::uint32_t>(std::span<const std::uint8_t>(two, 48), 4), 1u);
    EXPECT_EQ(ReadLe<std::uint32_t>(std::span<const std::uint8_t>(two, 48), 24 + 4), 2u);
    const auto first = Requests();
    ASSERT_EQ(Parameters(first), (std::vector<std::int32_t>{EParameterIDPacketData, EParameterIDPacketMode, EParameterIDQueue}));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(first[i].request.command, ECommand::Get);
        EXPECT_EQ(first[i].request.chain, LayoutChain(ValueOf(Context()), first[i].request.Parameter()));
        EXPECT_EQ(first[i].request.data, Bytes(4, 0));
    }

    Service().Log().Clear();
    ASSERT_EQ(_WTPacketsGet(Context(), 2, two), 1);
    EXPECT_EQ(Parameters(Requests()), std::vector<std::int32_t>{EParameterIDQueue}) << "remembered";
}

TEST_F(QueueBound, AnAllTabletsHandleReadsTheLayoutOfItsCopyOnTheFirstTablet)
{
    Feed(2);
    Service().Log().Clear();
    Bytes packets(2 * kQueuePacketSize);
    const HCTX allTablets = AsHandle(ValueOf(Context()) & 0x7FF);
    ASSERT_EQ(_WTPacketsGet(allTablets, 2, packets.data()), 2);
    ForgetPacketLayout(allTablets);
    const auto requests = Requests();
    ASSERT_EQ(Parameters(requests), (std::vector<std::int32_t>{EParameterIDTabletSystemID, EParameterIDPacketData,
                                                               EParameterIDPacketMode, EParameterIDQueue}));
    EXPECT_EQ(requests[1].request.chain, LayoutChain(ValueOf(Context()), EParameterIDPacketData));
    EXPECT_EQ(requests[3].request.chain[1].value, ValueOf(allTablets)) << "the queue is read by the handle as held";
}

TEST_F(QueueBound, WithoutALayoutNoReadIsMadeButWTPacketStillDrops)
{
    const HCTX unknown = AsHandle(ValueOf(Context()) + 4);  // a context number no one opened
    Bytes packets(4 * kQueuePacketSize, GuardedBuffer::kUntouched);
    int copied = -1;
    EXPECT_EQ(_WTPacketsGet(unknown, 4, packets.data()), 0);
    EXPECT_EQ(_WTDataGet(unknown, 1, 2, 4, packets.data(), &copied), 0);
    EXPECT_EQ(copied, -1);
    EXPECT_EQ(Parameters(Requests()), (std::vector<std::int32_t>{EParameterIDPacketData, EParameterIDPacketData}))
        << "one failed layout read each, no queue read";
    const std::string line = "ContextPacketSize - packet layout of hCtx " + std::to_string(ValueOf(unknown)) + " unknown\r\n";
    const auto lines = TakeTraceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 2);

    Feed(3);
    Service().Log().Clear();
    EXPECT_FALSE(_WTPacket(unknown, 2, packets.data()));
    EXPECT_EQ(Parameters(Requests()), (std::vector<std::int32_t>{EParameterIDPacketData, EParameterIDQueue}));
    EXPECT_EQ(Requests().back().request.command, ECommand::Flush);
    EXPECT_EQ(packets, Bytes(4 * kQueuePacketSize, GuardedBuffer::kUntouched));
}

TEST_F(QueueBound, TheRememberedLayoutsAreBoundedAndTheOldestGiveWay)
{
    std::vector<HCTX> others;
    for (std::uint32_t n = 0; n < 128; ++n)
        others.push_back(AsHandle(0x10000 + n));
    for (const HCTX other : others)
        RememberPacketLayout(other, PK_X, 0);
    Bytes packets(kQueuePacketSize);
    _WTPacketsGet(Context(), 1, packets.data());
    for (const HCTX other : others)
        ForgetPacketLayout(other);
    EXPECT_EQ(Parameters(Requests()), (std::vector<std::int32_t>{EParameterIDPacketData, EParameterIDPacketMode, EParameterIDQueue}))
        << "the context's layout was given up for newer ones and is asked again";
}

}  // namespace
}  // namespace qor::test
