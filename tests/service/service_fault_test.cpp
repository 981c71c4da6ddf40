// The fault switches: each one observable by a client, used up when counted, limited to its
// parameter when given one.
#include "link/event_packet.h"
#include "link/image_bytes.h"
#include "link/packet_image.h"
#include "link/queue_attachment.h"
#include "service/answer_image.h"
#include "tests/service/service_fixture.h"

namespace qor::test {
namespace {

using service::Fault;
using service::FaultKind;
using Bytes = std::vector<std::uint8_t>;

const std::vector<ChainKey> kTabletStatus = {{EObjectIDTablet, 0}, {EParameterIDTabletStatus}};
const std::vector<ChainKey> kOemCode = {{EObjectIDTablet, 0}, {EParameterIDFirmwareOEMCode}};

// The built-in tablet is switched on.
bool IsNormalStatusAnswer(const Reply& reply)
{
    return reply.outcome == Outcome::Answered && reply.status == 0 && reply.data == Bytes{1};
}

struct AnswerFaultCase {
    const char* name;
    Fault fault;
    bool (*faulty)(const Reply& reply);  // what the tablet-status Get looks like under the fault
};

// Each fault is judged by the answer to one tablet-status Get. Padding to 4 bytes turns {1} into
// {1, 0, 0, 0}, and a size of 0 leaves an answer without data. The last two faults must not touch
// this request at all, so they expect the normal answer.
const AnswerFaultCase kAnswerFaults[] = {
    {"data padded", Fault::WrongSize(4), [](const Reply& r) { return r.data == (Bytes{1, 0, 0, 0}); }},
    {"data cut", Fault::WrongSize(0), [](const Reply& r) { return r.outcome == Outcome::Answered && r.data.empty(); }},
    {"status", Fault::Status(0x1234), [](const Reply& r) { return r.status == 0x1234; }},
    {"garbage instead of an image", Fault::Corrupt(), [](const Reply& r) { return r.outcome == Outcome::NotAnImage; }},
    {"late, then intact", Fault::Late(200), IsNormalStatusAnswer},
    {"for another parameter", Fault::Status(0x55).ForParameter(EParameterIDFirmwareOEMCode), IsNormalStatusAnswer},
    {"another version, on a request that is not the version's", Fault::Version({7, 5, 2}), IsNormalStatusAnswer},
};

TEST_F(ServiceTest, AnswerFaultsApplyToTheNextRequestsAndAreThenUsedUp)
{
    // Taken by copy, so that setting a count on the fault leaves the shared table as it is.
    for (AnswerFaultCase entry : kAnswerFaults) {
        SCOPED_TRACE(entry.name);
        Service().Faults().Add(entry.fault.Times(1));
        EXPECT_TRUE(entry.faulty(Ask(Client(), ECommand::Get, kTabletStatus)));
        EXPECT_TRUE(IsNormalStatusAnswer(Ask(Client(), ECommand::Get, kTabletStatus)));
        // The faults meant for other requests were not used up by the two Gets, so they have to be
        // removed before the next case.
        Service().Faults().Clear();
    }
}

TEST_F(ServiceTest, AFaultWithoutACountStaysUntilCleared)
{
    Service().Faults().Add(Fault::Status(0x77).ForParameter(EParameterIDFirmwareOEMCode));
    EXPECT_EQ(Ask(Client(), ECommand::Get, kOemCode).status, 0x77);
    EXPECT_EQ(Ask(Client(), ECommand::Get, kOemCode).status, 0x77);
    // The fault is still active here, but limited to the OEM code, so the status parameter answers
    // normally.
    EXPECT_EQ(Ask(Client(), ECommand::Get, kTabletStatus).status, 0);
    Service().Faults().Clear();
    EXPECT_EQ(Ask(Client(), ECommand::Get, kOemCode).status, 0);
}

TEST_F(ServiceTest, OtherVersionAnswersTheVersionRequestOnly)
{
    Service().Faults().Add(Fault::Version({7, 5, 2, 0, 1}).Times(1));
    EXPECT_EQ(AskVersion(Client()).data, (Bytes{7, 5, 2, 0, 1}));
    // The second answer is the service's own version again, as the count of one is used up.
    EXPECT_EQ(AskVersion(Client()).data, (Bytes{7, 5, 1, 5, 43}));
}

// The record is logged before answer-ready would be set, so once it is there the question is
// only whether the signal came.
TEST_F(ServiceTest, NoAnswerLeavesAnswerReadyUnset)
{
    Service().Faults().Add(Fault::NoAnswer().Times(1));
    const std::unique_ptr<CEventPacket> request = MakeRequest(ECommand::Get, kTabletStatus);
    Client().Send(*request);
    ASSERT_TRUE(WaitUntil([&] { return Service().Log().Records().size() == 1; }));
    // A timeout of 0 only looks at the event without waiting. The request after this one shows
    // that the service goes on answering once the fault is used up.
    EXPECT_EQ(WaitForSingleObject(Client().Handle(channel::kAnswerReadyOffset), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(IsNormalStatusAnswer(Ask(Client(), ECommand::Get, kTabletStatus)));
}

TEST_F(ServiceTest, ALateAnswerComesAfterItsDelayAndNotBefore)
{
    // The wait below ends 100 ms short of this delay, so an answer that ignores the fault is
    // caught. The receive after it allows 20 seconds, which leaves a loaded machine plenty of
    // time.
    constexpr DWORD kDelay = 1500;
    Service().Faults().Add(Fault::Late(kDelay).Times(1));
    const std::unique_ptr<CEventPacket> request = MakeRequest(ECommand::Get, kTabletStatus);
    Client().Send(*request);
    // The delay runs from when the service took the request, which is after the send: nothing
    // answers within it unless the fault did nothing.
    EXPECT_EQ(WaitForSingleObject(Client().Handle(channel::kAnswerReadyOffset), kDelay - 100),
              static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(Client().Receive(*request, 20000), Outcome::Answered);
    EXPECT_TRUE(IsNormalStatusAnswer(ReplyOf(Outcome::Answered, *request)));
}

TEST_F(ServiceTest, StopDoesNotWaitForALateAnswer)
{
    // Ten minutes, far longer than the 3 seconds Receive waits by default. The log record shows
    // that the request was taken, so Stop has to break off a delay already under way and close the
    // channel.
    Service().Faults().Add(Fault::Late(600000));
    const std::unique_ptr<CEventPacket> request = MakeRequest(ECommand::Get, kTabletStatus);
    Client().Send(*request);
    ASSERT_TRUE(WaitUntil([&] { return Service().Log().Records().size() == 1; }));
    Service().Stop();
    EXPECT_EQ(Client().Receive(*request), Outcome::Closed);
}

TEST_F(ServiceTest, RefusedHandshakesFailTheClientAndTheNextConnectSucceeds)
{
    for (const Fault& fault : {Fault::RefuseReady(), Fault::IncompleteBlock()}) {
        SCOPED_TRACE(fault.kind == service::FaultKind::RefuseReady ? "no ready signal" : "incomplete block");
        // The loop variable is const, so the count is set on a copy.
        Service().Faults().Add(Fault(fault).Times(1));
        RawClient refused;
        EXPECT_FALSE(refused.Connect());
        // When the ready signal is missing, the client gives up before it reaches the block, so it
        // is the service that has to empty it. With an incomplete block the client empties it
        // itself during the take-over.
        EXPECT_TRUE(WaitUntil(NamedBlockIsEmpty));
        EXPECT_TRUE(WaitUntil([&] { return Service().Clients().empty(); }));

        RawClient next;
        ASSERT_TRUE(next.Connect());
        EXPECT_EQ(AskVersion(next).status, 0);
        // The client has to be gone before the next round, which waits for an empty client list to
        // show that its own refused client was dropped.
        next.Close();
        ASSERT_TRUE(WaitUntil([&] { return Service().Clients().empty(); }));
    }
}


// The data faults change any parameter's answer, and only its data.
TEST(ServiceFaults, DataFaultsCutPadOrReplaceTheAnswersData)
{
    service::Request request;
    request.command = ECommand::Get;
    request.chain = {{0, EObjectIDTablet, 0, {}}, {0, EParameterIDPhysicalID, 0, {}}};
    const Bytes real = {1, 2, 3, 4};
    const auto spoilt = [&](FaultKind kind, std::uint32_t amount) {
        service::Answer answer{0, real, {}};
        service::ApplyToAnswer(Fault::Spoil(kind, amount), request, answer);
        EXPECT_EQ(answer.status, 0);
        return answer.data;
    };
    EXPECT_EQ(spoilt(FaultKind::ShortData, 1), (Bytes{1, 2, 3}));
    EXPECT_EQ(spoilt(FaultKind::ShortData, 9), Bytes{});
    const Bytes longer = spoilt(FaultKind::LongData, 3);
    ASSERT_EQ(longer.size(), 7u);
    EXPECT_EQ(Bytes(longer.begin(), longer.begin() + 4), real);
    const Bytes garbage = spoilt(FaultKind::GarbageData, 1);
    EXPECT_EQ(garbage.size(), 4u);
    EXPECT_NE(garbage, real);
    EXPECT_EQ(spoilt(FaultKind::GarbageData, 1), garbage) << "the same seed, the same garbage";
    EXPECT_NE(spoilt(FaultKind::GarbageData, 2), garbage);
}

// A queue read that found two packets of 12 bytes, 'A' and 'B'.
struct QueueRead {
    service::Request request;
    service::Answer answer;
};

// The record agrees with the block: 24 attached bytes at offset 14, two packets copied at 16 and
// two found at 18. The attachRoom is the number of bytes the client's area can still take.
QueueRead TwoPacketsRead(std::uint32_t attachRoom)
{
    QueueRead read;
    read.request.command = ECommand::Get;
    read.request.chain = {{0, EObjectIDTAA, 0, {}}, {1, EObjectIDActiveContext, 0x801, {}}, {0, EParameterIDQueue, 0, {}}};
    read.request.attachRoom = attachRoom;
    Bytes record(kQueueRequestSize, 0);
    WriteLe(std::span(record), 14, std::uint16_t{24});
    WriteLe(std::span(record), 16, std::uint16_t{2});
    WriteLe(std::span(record), 18, std::uint16_t{2});
    read.request.data = record;
    Bytes packets(12, 'A');
    packets.resize(24, 'B');
    read.answer = {0, record, {}, packets};
    return read;
}

// Dereferences the result unchecked, so the offset must lie within the record.
std::uint16_t Field(const Bytes& record, std::size_t offset) { return *ReadLe<std::uint16_t>(std::span(record), offset); }

TEST(ServiceFaults, QueueFaultsAttachOrClaimMorePacketsThanWereFound)
{
    const struct {
        const char* name;
        Fault fault;
        // Extra packets repeat the found ones from the start: three more make ABABA, 60 bytes.
        // With room for 40 bytes only one more fits, as three packets take 36 and four would take
        // 48. A false count changes the record alone: seven claimed packets give 84 bytes while
        // the block still holds two.
        std::uint32_t attachRoom;
        std::uint16_t dataBytes, copied, found;
        const char* attached;  // one letter a packet
    } cases[] = {
        {"three more", Fault::Spoil(FaultKind::ExtraPackets, 3), 4096, 60, 5, 5, "ABABA"},
        {"as many more as the area takes", Fault::Spoil(FaultKind::ExtraPackets, 3), 40, 36, 3, 3, "ABA"},
        {"claims seven", Fault::Spoil(FaultKind::PacketCount, 7), 4096, 84, 7, 7, "AB"},
        {"claims none", Fault::Spoil(FaultKind::PacketCount, 0), 4096, 0, 0, 0, "AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QueueRead read = TwoPacketsRead(c.attachRoom);
        service::ApplyToAnswer(c.fault, read.request, read.answer);
        EXPECT_EQ(Field(read.answer.data, 14), c.dataBytes);
        EXPECT_EQ(Field(read.answer.data, 16), c.copied);
        EXPECT_EQ(Field(read.answer.data, 18), c.found);
        Bytes expected;
        for (const char* letter = c.attached; *letter != 0; ++letter)
            expected.resize(expected.size() + 12, static_cast<std::uint8_t>(*letter));
        EXPECT_EQ(read.answer.attached, expected);
    }

    QueueRead empty = TwoPacketsRead(4096);
    empty.answer.attached.clear();
    // Only the copied count is set to 0; the record still says 24 bytes and two found. The
    // comparison below therefore shows that the fault leaves the whole record alone, not that it
    // writes zeros.
    WriteLe(std::span(empty.answer.data), 16, std::uint16_t{0});
    const Bytes record = empty.answer.data;
    service::ApplyToAnswer(Fault::Spoil(FaultKind::ExtraPackets, 3), empty.request, empty.answer);
    EXPECT_EQ(empty.answer.data, record) << "nothing to copy, nothing to measure";
    EXPECT_TRUE(empty.answer.attached.empty());
}

// The answer to a tablet-status Get, packed as the service packs it, then spoilt in one field.
Bytes SpoiltImage(const Fault& fault)
{
    Bytes area(1024, 0);
    CEventPacket answer;
    answer.AddKey(EObjectIDTablet, 0, 0).AddKey(EParameterIDTabletStatus, 0, 0);
    const std::uint8_t on = 1;
    answer.SetData(1, &on);
    service::WriteAnswer(area, answer);
    service::ApplyToImage(fault, area);
    return area;
}

std::uint32_t Word(const Bytes& image, std::uint64_t offset) { return *ReadLe<std::uint32_t>(std::span(image), offset); }

std::vector<std::uint16_t> Identifiers(const Bytes& image)
{
    std::vector<std::uint16_t> identifiers;
    // Reads the identifiers of eleven key records; a record not in use shows as 0.
    for (std::uint32_t i = 0; i < 11; ++i)
        identifiers.push_back(*ReadLe<std::uint16_t>(std::span(image), image::kKeyRecordsOffset + i * image::kKeyRecordSize +
                                                                          image::kKeyIdentifierOffset));
    return identifiers;
}

TEST(ServiceFaults, ImageFaultsSpoilOneFieldOfASoundImage)
{
    using namespace qor::image;
    // ShortData works on the answer's data and not on the packed image, so this gives the intact
    // image that the others are compared with.
    const Bytes sound = SpoiltImage(Fault::Spoil(FaultKind::ShortData, 0));
    // The offset and size cases write into the first descriptor, so there has to be one.
    ASSERT_EQ(Word(sound, kDescriptorCountOffset), 1u);
    const std::uint64_t descriptor = kDescriptorsOffset;
    const struct {
        const char* name;
        Fault fault;
        std::uint64_t offset;  // the one field that changes
        std::uint32_t value;
    } cases[] = {
        {"blob offset", Fault::Spoil(FaultKind::BlobOffset, 0x12345), descriptor + kDescriptorBlobOffset, 0x12345},
        {"blob size", Fault::Spoil(FaultKind::BlobSize, 0xFFFFFFFF), descriptor + kDescriptorBlobSizeOffset, 0xFFFFFFFF},
        {"descriptor count", Fault::Spoil(FaultKind::DescriptorCount, 4097), kDescriptorCountOffset, 4097},
        {"image size", Fault::Spoil(FaultKind::ImageSize, 0x20000), kImageSizeOffset, 0x20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image = SpoiltImage(c.fault);
        EXPECT_EQ(Word(image, c.offset), c.value);
        // Putting the one 32-bit field back must restore the intact image; a byte changed anywhere
        // else fails the comparison.
        WriteLe(std::span(image), c.offset, Word(sound, c.offset));
        EXPECT_EQ(image, sound) << "nothing else changed";
    }

    const std::uint16_t tablet = EObjectIDTablet, status = EParameterIDTabletStatus, filler = EObjectIDSystem;
    using Ids = std::vector<std::uint16_t>;
    EXPECT_EQ(Identifiers(sound), (Ids{tablet, status, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The fault sets how many records carry an identifier. Below the real two, keys are blanked
    // from the end: 0 leaves none and 1 keeps the tablet.
    EXPECT_EQ(Identifiers(SpoiltImage(Fault::Spoil(FaultKind::KeyCount, 0))), Ids(11, 0));
    EXPECT_EQ(Identifiers(SpoiltImage(Fault::Spoil(FaultKind::KeyCount, 1))), (Ids{tablet, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Above two, the real keys stay and the filler follows them: a count of 4 adds two, and 11
    // fills the last record.
    EXPECT_EQ(Identifiers(SpoiltImage(Fault::Spoil(FaultKind::KeyCount, 4))),
              (Ids{tablet, status, filler, filler, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Identifiers(SpoiltImage(Fault::Spoil(FaultKind::KeyCount, 11))),
              (Ids{tablet, status, filler, filler, filler, filler, filler, filler, filler, filler, filler}));
}

}  // namespace
}  // namespace qor::test
