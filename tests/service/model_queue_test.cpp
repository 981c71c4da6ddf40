// A context's packet queue: reads by count and by serial range, peeks, flushes, bounds, size and
// overflow, on the model's own objects; and the packets of a queue read reaching the client as
// the answer image's attached block.
#include <numeric>
#include <variant>

#include "link/image_bytes.h"
#include "link/packet_image.h"
#include "link/queue_attachment.h"
#include "service/model/config_reader.h"
#include "service/model/default_config.h"
#include "service/model/queue_answers.h"
#include "service/service_status.h"
#include "tests/service/service_fixture.h"

namespace qor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Serials = std::vector<std::uint16_t>;
using namespace service::model;

// The client's buffer address. What counts in these tests is whether it is 0: the packets come
// back attached to the answer, not written to this address.
constexpr std::uint64_t kSomeBuffer = 0x10000;

// Builds a queue read. The mode combines two bits: 1 selects the serials from begin to end instead
// of the oldest packets, and 2 peeks, which leaves the packets queued. Offsets 14, 16 and 18 stay
// 0 here; the answer fills them with the attached size, the number copied and the number found.
Bytes ReadRecord(std::uint32_t mode, std::uint16_t begin, std::uint16_t end, std::uint16_t most,
                 std::uint64_t buffer = kSomeBuffer)
{
    Bytes record(kQueueRequestSize, 0);
    qor::WriteLe(std::span(record), 0, kQueueRequestSize);
    qor::WriteLe(std::span(record), 4, mode);
    qor::WriteLe(std::span(record), 8, begin);
    qor::WriteLe(std::span(record), 10, end);
    qor::WriteLe(std::span(record), 12, most);
    qor::WriteLe(std::span(record), 24, buffer);
    qor::WriteLe(std::span(record), 32, buffer);
    return record;
}

// Mode 1 drops everything up to the serial, mode 2 drops the oldest by count; each ignores the
// other's field. The answer is the same record with its result at offset 10.
Bytes FlushRecord(std::uint32_t mode, std::uint16_t serial, std::uint16_t count)
{
    Bytes record(kQueueFlushRequestSize, 0);
    qor::WriteLe(std::span(record), 0, mode);
    qor::WriteLe(std::span(record), 6, serial);
    qor::WriteLe(std::span(record), 8, count);
    return record;
}

// A record too short for the field gives 0xFFFF, a value no case expects, so the comparison fails
// instead of reading past the end.
std::uint16_t Field16(const Bytes& record, std::size_t offset)
{
    return qor::ReadLe<std::uint16_t>(std::span<const std::uint8_t>(record), offset).value_or(0xFFFF);
}

// Packet n is the two bytes {n, 0xAA}.
Bytes PacketsOf(const Serials& serials)
{
    Bytes bytes;
    for (const std::uint16_t serial : serials)
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(serial), 0xAA});
    return bytes;
}

// The built-in set-up with one context on its tablet, its queue holding packets 1 to 5.
class QueueModelTest : public ::testing::Test {
protected:
    // The target points into m_tree, at the tablet and its context, so it is filled after the
    // context has been added. Refill comes last because it reaches the queue through the target.
    QueueModelTest() : m_tree(BuildTree(std::get<ModelConfig>(ParseConfig(kDefaultConfig))))
    {
        TabletObject& tablet = m_tree.tablets.front();
        tablet.contexts.push_back(ContextObject{0, 1, NewContextValues(tablet), {}});
        m_target = {ObjectKind::ActiveContext, &tablet, nullptr, nullptr, &tablet.contexts.front(), 0};
        Refill();
    }
    // Puts packets in directly, bypassing the pen path. The limit is the largest size a queue may
    // have, and without a status offset no packet is ever marked with a queue error.
    void Refill(const Serials& serials = {1, 2, 3, 4, 5})
    {
        Queue().Clear();
        for (const std::uint16_t serial : serials)
            Queue().Add({serial, PacketsOf({serial})}, kMaxQueueSize, std::nullopt);
    }

    // Calls the answering function for the parameter directly. The target is already resolved, so
    // the first two keys of the chain can stay empty and just the last one names the parameter.
    service::Answer Ask(ECommand command, std::int32_t parameter, Bytes data)
    {
        const service::Request request{1, command, {{}, {}, {kAddressByValue, parameter, 0, {}}}, std::move(data), 0};
        switch (parameter) {
        case EParameterIDQueue:
            return QueuePackets(m_tree, m_target, request);
        case EParameterIDRange:
            return QueueSize(m_tree, m_target, request);
        // The bounds are the one other parameter these tests ask for.
        default:
            return QueueBounds(m_tree, m_target, request);
        }
    }
    PacketQueue& Queue() { return m_target.context->queue; }
    Serials Left()
    {
        Serials serials;
        for (const QueuedPacket& packet : Queue().Packets())
            serials.push_back(packet.serial);
        return serials;
    }

private:
    ObjectTree m_tree;
    Target m_target;
};

// Copied is how many packets the read delivers, or would deliver if it had a buffer. Found is set
// by range reads alone and counts the whole range: serials 2 to 4 with room for two give copied 2
// and found 3, and 4 stays queued. Without a buffer nothing is attached or removed, even in a mode
// that takes packets out.
TEST_F(QueueModelTest, ReadsTakeOutOrLeaveTheOldestOrARangeOfSerials)
{
    const struct {
        const char* name;
        Bytes record;
        std::uint16_t copied;
        std::uint16_t found;
        Serials attached;
        Serials left;
    } cases[] = {
        {"oldest three, taken out", ReadRecord(0, 0, 0, 3), 3, 0, {1, 2, 3}, {4, 5}},
        {"oldest, more than queued", ReadRecord(0, 0, 0, 9), 5, 0, {1, 2, 3, 4, 5}, {}},
        {"peek of the oldest", ReadRecord(2, 0, 0, 2), 2, 0, {1, 2}, {1, 2, 3, 4, 5}},
        {"range, taken out", ReadRecord(1, 2, 4, 9), 3, 3, {2, 3, 4}, {1, 5}},
        {"range beyond the buffer", ReadRecord(1, 2, 4, 2), 2, 3, {2, 3}, {1, 4, 5}},
        {"one serial", ReadRecord(1, 5, 5, 1), 1, 1, {5}, {1, 2, 3, 4}},
        {"peek of a range", ReadRecord(3, 4, 9, 9), 2, 2, {4, 5}, {1, 2, 3, 4, 5}},
        {"range that holds none", ReadRecord(1, 7, 9, 9), 0, 0, {}, {1, 2, 3, 4, 5}},
        {"no buffer: the count only", ReadRecord(0, 0, 0, 9, 0), 5, 0, {}, {1, 2, 3, 4, 5}},
        {"no buffer, a peek of three", ReadRecord(2, 0, 0, 3, 0), 3, 0, {}, {1, 2, 3, 4, 5}},
        {"no buffer, a range", ReadRecord(1, 2, 4, 2, 0), 2, 3, {}, {1, 2, 3, 4, 5}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Reads change the queue, so each case starts again from packets 1 to 5.
        Refill();
        const service::Answer answer = Ask(ECommand::Get, EParameterIDQueue, entry.record);
        ASSERT_EQ(answer.status, kStatusSuccess);
        ASSERT_EQ(answer.data.size(), kQueueRequestSize);
        EXPECT_EQ(Field16(answer.data, 16), entry.copied);
        EXPECT_EQ(Field16(answer.data, 18), entry.found);
        EXPECT_EQ(answer.attached, PacketsOf(entry.attached));
        // The record states the size of the attached block in bytes, two for each packet here.
        EXPECT_EQ(Field16(answer.data, 14), answer.attached.size());
        EXPECT_EQ(Left(), entry.left);
    }
}

// A flush by count answers how many packets it dropped. A flush by serial answers 1 if that very
// serial was queued and 0 if not, but older packets go either way: serial 3 on {1, 2, 4, 5}
// answers 0 and still drops 1 and 2.
TEST_F(QueueModelTest, FlushesDropTheOldestOrEveryPacketUpToASerialInSerialOrder)
{
    // Serials go from 0x7FFF back to 1, so age cannot be told by plain size. Flushing up to 1 must
    // drop 0x7FFE, 0x7FFF and 1 and keep 2, although 2 is smaller than the first two.
    const Serials wrapping = {0x7FFE, 0x7FFF, 1, 2};
    const struct {
        const char* name;
        Serials queued;
        Bytes record;
        std::uint16_t result;
        Serials left;
    } cases[] = {
        {"two oldest", {1, 2, 3, 4, 5}, FlushRecord(2, 0, 2), 2, {3, 4, 5}},
        {"more than queued", {1, 2, 3, 4, 5}, FlushRecord(2, 0, 9), 5, {}},
        {"up to serial 3", {1, 2, 3, 4, 5}, FlushRecord(1, 3, 0), 1, {4, 5}},
        {"up to a serial read out already", {1, 2, 4, 5}, FlushRecord(1, 3, 0), 0, {4, 5}},
        {"a serial newer than every packet", {1, 2, 3, 4, 5}, FlushRecord(1, 9, 0), 0, {}},
        {"a serial older than every packet", {4, 5}, FlushRecord(1, 2, 0), 0, {4, 5}},
        {"across the wrap", wrapping, FlushRecord(1, 1, 0), 1, {2}},
        {"before the wrap", wrapping, FlushRecord(1, 0x7FFF, 0), 1, {1, 2}},
        {"older than the wrap's packets", wrapping, FlushRecord(1, 0x7FFD, 0), 0, wrapping},
        {"serial 0, which no packet carries", {1, 2}, FlushRecord(1, 0, 0), 0, {1, 2}},
        {"a serial above 0x7FFF", {1, 2}, FlushRecord(1, 0x8000, 0), 0, {1, 2}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        Refill(entry.queued);
        const service::Answer answer = Ask(ECommand::Flush, EParameterIDQueue, entry.record);
        ASSERT_EQ(answer.status, kStatusSuccess);
        ASSERT_EQ(answer.data.size(), kQueueFlushRequestSize);
        EXPECT_EQ(Field16(answer.data, 10), entry.result);
        EXPECT_EQ(Left(), entry.left);
    }
}

// Covers an unknown mode, a wrong size and a command the queue does not take. The status is the
// one for an unsupported command in each case.
TEST_F(QueueModelTest, RefusesRecordsThatAreNotQueueRequests)
{
    const struct {
        const char* name;
        ECommand command;
        Bytes record;
    } cases[] = {
        {"read mode 4", ECommand::Get, ReadRecord(4, 0, 0, 1)},
        {"short read record", ECommand::Get, Bytes(kQueueRequestSize - 1, 0)},
        {"flush mode 3", ECommand::Flush, FlushRecord(3, 0, 1)},
        {"read record as a flush", ECommand::Flush, ReadRecord(0, 0, 0, 1)},
        {"Set", ECommand::Set, ReadRecord(0, 0, 0, 1)},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Ask(entry.command, EParameterIDQueue, entry.record).status, service::kStatusUnsupportedCommand)
            << entry.name;
    }
    // Checked once after all cases, without a refill between them: no refused request may have
    // touched the queue.
    EXPECT_EQ(Left(), (Serials{1, 2, 3, 4, 5}));
}

TEST_F(QueueModelTest, BoundsFollowThePacketsAndANewSizeEmptiesTheQueue)
{
    // Two 16-bit values, low byte first: the oldest serial, 1, and the newest, 5.
    EXPECT_EQ(Ask(ECommand::Get, EParameterIDMinMax, Bytes(4, 0)).data, (Bytes{1, 0, 5, 0}));
    // The queue is emptied even though three of its packets would fit the new size. With no
    // packets there are no bounds to give, so the next request answers kStatusQueueEmpty instead
    // of zeros.
    EXPECT_EQ(Ask(ECommand::Set, EParameterIDRange, {3, 0}).status, kStatusSuccess);
    EXPECT_EQ(Left(), Serials{});
    EXPECT_EQ(Ask(ECommand::Get, EParameterIDMinMax, Bytes(4, 0)).status, kStatusQueueEmpty);
}

// The limit is two. Packets 1 and 2 go in, 3 and 4 are lost, and dropping 1 makes room for 5,
// which carries the error. Dropping 2 lets 6 in without a mark, so the queue ends as 5 and 6. Two
// losses in a row leave one mark.
TEST(PacketQueue, APacketThatFindsItFullIsLostAndTheNextInCarriesTheQueueError)
{
    PacketQueue queue;
    // The status field starts at byte 1, behind a filler byte. The filler must keep its 0xAA,
    // which shows that the mark goes to the given offset and not to the start of the packet.
    constexpr std::size_t kStatusAt = 1;
    const auto add = [&](std::uint16_t serial) { return queue.Add({serial, {0xAA, 0, 0, 0, 0}}, 2, kStatusAt); };
    EXPECT_TRUE(add(1));
    EXPECT_TRUE(add(2));
    EXPECT_FALSE(add(3));
    EXPECT_FALSE(add(4));
    queue.Drop(1);
    EXPECT_TRUE(add(5));
    queue.Drop(1);
    EXPECT_TRUE(add(6));
    ASSERT_EQ(queue.Packets().size(), 2u);
    EXPECT_EQ(queue.Packets()[0].bytes, (Bytes{0xAA, kQueueError, 0, 0, 0}));
    EXPECT_EQ(queue.Packets()[1].bytes, (Bytes{0xAA, 0, 0, 0, 0})) << "only the first packet after the loss";
}

// Answers every request with a queue record and these packets attached.
class AttachingModel : public service::ServiceModel {
public:
    explicit AttachingModel(Bytes packets) : m_packets(std::move(packets)) {}
    service::Answer Handle(const service::Request& request) override
    {
        // The answer starts as a copy of the request's record, so the request must be a full queue
        // record. The attached size goes to offset 14, as in a real queue read.
        Bytes record = request.data;
        qor::WriteLe(std::span(record), 14, static_cast<std::uint16_t>(m_packets.size()));
        return {kStatusSuccess, record, {}, m_packets};
    }

private:
    Bytes m_packets;
};

// Uses a model whose packets have a fixed size, so that just the transport to the client is
// tested. In a 4096-byte area 600 bytes fit with the record, while 5000 cannot fit whatever else
// the answer holds.
TEST_F(ServiceTest, AQueueReadsPacketsTravelAsTheAttachedBlockOrTheAnswerIsTooLarge)
{
    const std::vector<ChainKey> queueChain = {{EObjectIDTAA}, {EObjectIDActiveContext, 0x801, kAddressByHandle}, {EParameterIDQueue}};
    const struct {
        const char* name;
        std::size_t packetBytes;
        std::uint16_t status;
    } cases[] = {
        {"fits", 600, kStatusSuccess},
        {"larger than the area", 5000, service::kStatusAnswerTooLarge},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        Bytes packets(entry.packetBytes);
        // The pattern passes through all 256 byte values before it repeats, so a block copied from
        // a shifted position would not compare equal.
        for (std::size_t i = 0; i < packets.size(); ++i)
            packets[i] = static_cast<std::uint8_t>(i * 7);
        service::ServiceOptions options;
        options.dataSize = 4096;
        Restart(options, std::make_unique<AttachingModel>(packets));
        RawClient client;
        ASSERT_TRUE(client.Connect());
        const Reply reply = Ask(client, ECommand::Get, queueChain, ReadRecord(0, 0, 0, 9));
        EXPECT_EQ(reply.status, entry.status);
        EXPECT_EQ(AttachedBlock(client.Area()), entry.status == kStatusSuccess ? packets : Bytes{});
        // An answer that is too large is refused whole: the client gets neither a part of the
        // packets nor the record that would describe them.
        EXPECT_EQ(reply.data.size(), entry.status == kStatusSuccess ? kQueueRequestSize : 0u);
    }
}

// A read that takes packets out must remove just those it can deliver. If it took all 60 while the
// area holds fewer, the rest would be lost, and the serials gathered below would have a gap.
TEST_F(ServiceTest, ATakeOutReadLeavesQueuedWhatDoesNotFitTheClientsArea)
{
    service::ServiceOptions options;
    options.dataSize = 512;
    Restart(options);
    // Fetched after Restart, so that it talks to the service with the small area.
    RawClient& client = Client();
    const std::vector<ChainKey> create = {{EObjectIDTablet, 0}, {EObjectIDTabletMgr}, {EParameterIDActiveContext}};
    const Reply made = Ask(client, ECommand::Create, create, Bytes(8, 0));
    ASSERT_EQ(made.data.size(), 8u);
    const std::uint16_t handle = static_cast<std::uint16_t>(made.data[0] | made.data[1] << 8);
    const auto onContext = [&](std::int32_t parameter) {
        return std::vector<ChainKey>{{EObjectIDTablet, 0}, {EObjectIDTabletMgr}, {EObjectIDContext, handle, kAddressByHandle}, {parameter}};
    };
    // PK_SERIAL_NUMBER, PK_X, PK_Y: 12-byte packets, 60 of them, more than 512 bytes hold.
    ASSERT_EQ(Ask(client, ECommand::Set, onContext(EParameterIDPacketData), {0x90, 0x01, 0, 0}).status, 0);
    ASSERT_EQ(Ask(client, ECommand::Set, onContext(EParameterIDStatus), {0, 0}).status, 0);
    const std::vector<ChainKey> queue = {{EObjectIDTAA}, {EObjectIDActiveContext, handle, kAddressByHandle}, {EParameterIDQueue}};
    // Room for 100 packets keeps all 60 in the queue, so a missing serial cannot come from an
    // overflow. It is set before the readings because a new size empties the queue.
    ASSERT_EQ(Ask(client, ECommand::Set, {queue[0], queue[1], {EParameterIDRange}}, {100, 0}).status, 0);
    for (std::int32_t n = 0; n < 60; ++n) {
        service::PenSample sample;
        // Every reading moves in x, so each one makes a packet.
        sample.x = 100 * n;
        ASSERT_EQ(Service().Pen(sample), service::PenResult::Delivered);
    }

    std::vector<std::uint32_t> serials;
    // The packets take 60 × 12 = 720 bytes, so one read into 512 bytes cannot bring them all. Four
    // reads are enough; one that finds the queue empty must still succeed, with no packets.
    for (int read = 0; read < 4; ++read) {
        const Reply reply = Ask(client, ECommand::Get, queue, ReadRecord(0, 0, 0, 100));
        ASSERT_EQ(reply.status, kStatusSuccess);
        const Bytes packets = AttachedBlock(client.Area());
        // The copied count has to match what was really attached, not the 100 asked for or the
        // number that was queued.
        EXPECT_EQ(packets.size(), Field16(reply.data, 16) * 12u);
        // The serial is the first field of each packet. Two of its four bytes are enough for
        // values up to 60.
        for (std::size_t at = 0; at + 12 <= packets.size(); at += 12)
            serials.push_back(packets[at] | packets[at + 1] << 8);
    }
    std::vector<std::uint32_t> expected(60);
    std::iota(expected.begin(), expected.end(), 1u);
    EXPECT_EQ(serials, expected) << "every packet arrives once, in order, over several reads";
}

}  // namespace
}  // namespace qor::test
