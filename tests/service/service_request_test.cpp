// What the service answers over a channel: the version, values of the model, notifications, the
// log, and images a client should never have sent.
#include <cstring>

#include "link/event_packet.h"
#include "link/image_bytes.h"
#include "link/packet_image.h"
#include "service/service_status.h"
#include "settings/map_references.h"
#include "settings/settings_archive.h"
#include "settings/settings_containers.h"
#include "tests/service/service_fixture.h"

namespace qor::test {
namespace {

using service::ServiceOptions;
using Bytes = std::vector<std::uint8_t>;

TEST_F(ServiceTest, VersionAnswerIsTheConfiguredRecord)
{
    EXPECT_EQ(AskVersion(Client()).data, (Bytes{7, 5, 1, 5, 43}));
    // Restart closes the client, so the next Client() call connects afresh, to the service with
    // the new version.
    Restart(ServiceOptions{.version = {7, 5, 2, 1, 9}});
    EXPECT_EQ(AskVersion(Client()).data, (Bytes{7, 5, 2, 1, 9}));
}

TEST_F(ServiceTest, AnswerImageStatesItsOwnLength)
{
    // What the raw exchange copies back: the header, one data descriptor and the five bytes.
    AskVersion(Client());
    const auto length = ReadLe<std::uint32_t>(Client().Area(), image::kImageSizeOffset);
    // The length is an optional; an area too short to hold it would give no value and fail here as
    // well.
    EXPECT_EQ(length, image::kHeaderSize + image::kDescriptorSize + 5);
}

// The writable parameters of the built-in set-up: Set changes them and is confirmed with the
// value now held.
struct WritableCase {
    const char* name;
    std::vector<ChainKey> chain;
    std::size_t size;  // of the parameter, as the vocabulary gives it
    // Must differ from what the built-in set-up holds and be exactly size bytes long, or the test
    // stops at its first checks.
    Bytes value;
};

const std::vector<ChainKey> kPenControl = {{EObjectIDTablet, 0}, {EObjectIDTransducer, 1, kAddressBySlot}};

// Appends a control and a parameter to the pen's path: PenControl(2, EParameterIDFunction) gives
// tablet 1, the transducer by slot 1, control 2, then the parameter with value 0.
std::vector<ChainKey> PenControl(std::uint32_t control, std::int32_t parameter)
{
    std::vector<ChainKey> chain = kPenControl;
    chain.push_back({EObjectIDControl, control});
    chain.push_back({parameter});
    return chain;
}

const WritableCase kWritableCases[] = {
    {"tablet status", {{EObjectIDTablet, 0}, {EParameterIDTabletStatus}}, 1, {0}},
    {"OEM code", {{EObjectIDTablet, 0}, {EParameterIDFirmwareOEMCode}}, 1, {0x2A}},
    {"context handling", {{EObjectIDTablet, 0}, {EObjectIDTabletMgr}, {EParameterIDContextHandling}}, 2, {0x34, 0x12}},
    {"mouse data switch: off", {{EObjectIDTAA}, {EParameterIDSetSendWintabToMouse}}, 1, {0}},
    {"mouse data option", {{EObjectIDTAA}, {EParameterIDMouseDataOption}}, 1, {1}},
    {"a control's function", PenControl(2, EParameterIDFunction), 4, {6, 0, 0, 0}},
    {"a lower threshold", PenControl(1, EParameterIDLowerThreshold), 2, {5, 0}},
    {"an upper threshold", PenControl(1, EParameterIDUpperThreshold), 2, {0, 1}},
    {"a pressure curve", PenControl(1, EParameterIDPressCurveWintab), 514, Bytes(514, 0x11)},
};

TEST_F(ServiceTest, SetChangesAWritableValueAndIsConfirmedWithIt)
{
    // The cases share one service, so a value set here stays in force for later cases and for the
    // checks after the loop.
    for (const WritableCase& entry : kWritableCases) {
        SCOPED_TRACE(entry.name);
        // Read first, to prove the size and that the Set below has something to change; without
        // that a Set that did nothing could pass.
        const Reply before = Ask(Client(), ECommand::Get, entry.chain);
        EXPECT_EQ(before.status, 0);
        ASSERT_EQ(before.data.size(), entry.size);
        ASSERT_NE(before.data, entry.value) << "the case must change something";

        const Reply set = Ask(Client(), ECommand::Set, entry.chain, entry.value);
        EXPECT_EQ(set.status, 0);
        EXPECT_EQ(set.data, entry.value);
        EXPECT_EQ(Ask(Client(), ECommand::Get, entry.chain).data, entry.value);
        EXPECT_EQ(Ask(Client(), ECommand::Query, entry.chain).data, entry.value);
        // The same parameter marked as the last key.
        std::vector<ChainKey> marked = entry.chain;
        // Only the mode changes; the key must still lead to the same parameter.
        marked.back().mode = kAddressLastKey;
        EXPECT_EQ(Ask(Client(), ECommand::Get, marked).data, entry.value);
    }
    // The value belongs to its object: the tablet by position is the same one, another control
    // of the pen keeps its own.
    EXPECT_EQ(Ask(Client(), ECommand::Get, {{EObjectIDTablet, 0, kAddressByPosition}, {EParameterIDFirmwareOEMCode}}).data,
              Bytes{0x2A});
    // The loop set this parameter to 6 on control 2; control 3 still reads 2.
    EXPECT_EQ(Ask(Client(), ECommand::Get, PenControl(3, EParameterIDFunction)).data, (Bytes{2, 0, 0, 0}));
}

TEST_F(ServiceTest, RequestsTheModelCannotAnswerGetANonZeroStatusAndNoDataAndChangeNothing)
{
    const std::vector<ChainKey> kTabletName = {{EObjectIDTablet, 0}, {EParameterIDName}};
    const struct {
        const char* name;
        ECommand command;
        std::vector<ChainKey> chain;
        Bytes data;
    } cases[] = {
        {"an unknown parameter", ECommand::Get, {{EObjectIDTablet, 0}, {999}}, {}},
        {"no chain at all", ECommand::Get, {}, {}},
        {"a command the parameter does not take", ECommand::Create, {{EObjectIDTablet, 0}, {EParameterIDTabletStatus}}, {}},
        {"a Set of a read-only value", ECommand::Set, kTabletName, {'p', 'e', 'n', 0}},
        {"a Set of another size", ECommand::Set, {{EObjectIDTablet, 0}, {EParameterIDFirmwareOEMCode}}, {1, 2}},
        {"a Set without data", ECommand::Set, {{EObjectIDTablet, 0}, {EParameterIDFirmwareOEMCode}}, {}},
        {"a Flush of a value", ECommand::Flush, {{EObjectIDTablet, 0}, {EParameterIDFirmwareOEMCode}}, {}},
    };
    const Bytes name = Ask(Client(), ECommand::Get, kTabletName).data;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const Reply reply = Ask(Client(), entry.command, entry.chain, entry.data);
        EXPECT_EQ(reply.outcome, Outcome::Answered);
        EXPECT_NE(reply.status, 0);
        EXPECT_TRUE(reply.data.empty());
    }
    EXPECT_EQ(Ask(Client(), ECommand::Get, kTabletName).data, name);
    EXPECT_EQ(Ask(Client(), ECommand::Get, {{EObjectIDTablet, 0}, {EParameterIDFirmwareOEMCode}}).data, Bytes{0});
}

TEST_F(ServiceTest, LogRecordsEveryRequestWithItsClientCommandChainAndData)
{
    const std::unique_ptr<CEventPacket> request =
        MakeRequest(ECommand::Set, {{EObjectIDTablet, 3, kAddressByPosition}});
    // Added by hand because ChainKey has no text, so MakeRequest cannot build a key addressed by
    // one.
    request->AddKey(EObjectIDTransducer, "pen").AddKey(EParameterIDName, 0, 0);
    // Two bytes, the letter and its terminating zero, which is why the record is expected to hold
    // {'a', 0}.
    request->SetData(2, "a");
    ASSERT_EQ(Client().Exchange(*request), Outcome::Answered);

    const std::vector<service::RequestRecord> records = Service().Log().Records();
    // Client() connected during this test as well, so a single record also shows that the
    // handshake is not logged as a request.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].request.client, GetCurrentProcessId());
    EXPECT_EQ(records[0].request.command, ECommand::Set);
    // The fields here run mode, identifier, value, text, unlike ChainKey, which starts with the
    // identifier. A key addressed by text is logged with value 0.
    EXPECT_EQ(records[0].request.chain, (service::KeyChain{{kAddressByPosition, EObjectIDTablet, 3, {}},
                                                           {kAddressByText, EObjectIDTransducer, 0, "pen"},
                                                           {kAddressByValue, EParameterIDName, 0, {}}}));
    EXPECT_EQ(records[0].request.data, (Bytes{'a', 0}));
    EXPECT_EQ(records[0].status, service::kStatusUnknownParameter) << "no transducer is known by a text";
    // The image itself was sound and reached the model; refused marks images turned away before
    // that, as in the bad image test below.
    EXPECT_FALSE(records[0].refused);

    Service().Log().Clear();
    EXPECT_TRUE(Service().Log().Records().empty());
}

// Fetches the notification the service signalled, as the relay thread does.
Reply Listen(RawClient& client)
{
    // Wait before asking: a Listen with nothing pending is answered with status 0 and no data, so
    // asking too early would look like an empty notification.
    EXPECT_EQ(WaitForSingleObject(client.Handle(channel::kServiceRequestOffset), 10000), WAIT_OBJECT_0);
    return Ask(client, ECommand::Listen, {});
}

const service::WindowMessage kMessage{0x10020, 0x7FF0, 7, 0xFFFFFFFF};

void ExpectMessage(const std::shared_ptr<CSettingsMap>& map)
{
    // Fatal, so that a null map is not dereferenced below; it leaves this helper but not the
    // calling test. The default of 0 matches none of the expected values, so a missing key fails
    // too.
    ASSERT_TRUE(map);
    EXPECT_EQ(IntegerForKey(*map, "HWND", 0), 0x10020);
    EXPECT_EQ(IntegerForKey(*map, "MSG", 0), 0x7FF0);
    EXPECT_EQ(IntegerForKey(*map, "WPARAM", 0), 7);
    // The mask keeps the low 32 bits, so the value passes whether it reads back as -1 or as
    // 0xFFFFFFFF.
    EXPECT_EQ(IntegerForKey(*map, "LPARAM", 0) & 0xFFFFFFFF, 0xFFFFFFFF);
}

// The key identifiers expected with a notification in any of the three forms tested below:
// archive, in-process reference and raw bytes.
const std::vector<std::int32_t> kNotifyChain = {EObjectIDClientNotify, EParameterIDPostMessage};

TEST_F(ServiceTest, NotificationInArchiveFormReadsBackAsTheMessageMap)
{
    // Has to come before the first Client() call, since that call is what opens the channel.
    EXPECT_FALSE(Service().Notify(GetCurrentProcessId(), kMessage)) << "no channel yet";
    Client();
    ASSERT_TRUE(Service().Notify(GetCurrentProcessId(), kMessage));

    const Reply reply = Listen(Client());
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.chain, kNotifyChain);
    ExpectMessage(CSettingsMap::CastToMap(ReadFromASN1Binary(reply.data)));

    // Nothing pending: an answer without data.
    const Reply idle = Ask(Client(), ECommand::Listen, {});
    EXPECT_EQ(idle.status, 0);
    EXPECT_TRUE(idle.data.empty());
    EXPECT_TRUE(idle.chain.empty());
}

TEST_F(ServiceTest, InProcessNotificationIsAReferenceToALiveMapOfThisProcess)
{
    Client();
    ASSERT_TRUE(Service().NotifyInProcess(GetCurrentProcessId(), kMessage));
    const Reply reply = Listen(Client());
    EXPECT_EQ(reply.chain, kNotifyChain);
    ASSERT_EQ(reply.data.size(), kSettingsMapReferenceSize);

    // Two 32-bit words, at offsets 0 and 4. The optionals are dereferenced unchecked, so the size
    // check above must stay fatal.
    const SettingsMapReference reference{*ReadLe<std::uint32_t>(reply.data, 0), *ReadLe<std::uint32_t>(reply.data, 4)};
    // Taking the reference uses it up, so the second call with the same words gets nothing. It can
    // be resolved here because the service runs in the test's own process.
    ExpectMessage(TakeMapReference(reference));
    EXPECT_FALSE(TakeMapReference(reference)) << "a reference is taken once";
}

TEST_F(ServiceTest, RawNotificationCarriesExactlyItsBytes)
{
    Client();
    ASSERT_TRUE(Service().NotifyRaw(GetCurrentProcessId(), {1, 2, 3, 4}));
    const Reply reply = Listen(Client());
    EXPECT_EQ(reply.chain, kNotifyChain);
    EXPECT_EQ(reply.data, (Bytes{1, 2, 3, 4}));
}

// A sound request image, then spoiled by hand.
struct BadImage {
    const char* name;
    // Gets the whole area-sized image after packing and changes it in place.
    void (*spoil)(std::span<std::uint8_t> image);
    // Expected both in the answer and in the log record.
    std::uint16_t status;
};

// Overwrites the mode and identifier of one key record and leaves its other fields as packed.
// WriteLe takes its width from the argument's type, so the parameter types decide that four bytes
// are written for the mode and two for the identifier.
void SetKeyRecord(std::span<std::uint8_t> image, std::uint32_t index, std::uint32_t mode, std::uint16_t identifier)
{
    const std::uint32_t at = image::kKeyRecordsOffset + index * image::kKeyRecordSize;
    WriteLe(image, at + image::kKeyModeOffset, mode);
    WriteLe(image, at + image::kKeyIdentifierOffset, identifier);
}

// An image that cannot be read as a packet is expected to give kStatusRequestFailed, one with too
// many keys kStatusKeyChainFull, and a readable one with a mode or command out of range
// kStatusInvalid.
const BadImage kBadImages[] = {
    {"not a packet image", [](std::span<std::uint8_t> image) { std::memcpy(image.data(), "JUNK", 4); },
     kStatusRequestFailed},
    {"data larger than the area",
     [](std::span<std::uint8_t> image) { WriteLe<std::uint32_t>(image, image::kDataSizeOffset, 0xFFFFFFF0); },
     kStatusRequestFailed},
    {"descriptors past the area",
     [](std::span<std::uint8_t> image) { WriteLe<std::uint32_t>(image, image::kDescriptorCountOffset, 0x10000000); },
     kStatusRequestFailed},
    {"a text key without its text", [](std::span<std::uint8_t> image) { SetKeyRecord(image, 0, kAddressByText, 2); },
     kStatusRequestFailed},
    {"ten keys",
     [](std::span<std::uint8_t> image) {
         // Fills records 0 to 9 with non-zero identifiers, as a zero would end the chain early.
         for (std::uint32_t i = 0; i < 10; ++i)
             SetKeyRecord(image, i, kAddressByValue, 2);
     },
     kStatusKeyChainFull},
    {"an addressing mode past the last", [](std::span<std::uint8_t> image) { SetKeyRecord(image, 0, 7, 2); },
     kStatusInvalid},
    {"a command past the last",
     [](std::span<std::uint8_t> image) { WriteLe<std::uint32_t>(image, image::kCommandOffset, 200); }, kStatusInvalid},
};

TEST_F(ServiceTest, ImagesThatAreNoSoundRequestAreRefusedAndTheChannelLivesOn)
{
    for (const BadImage& bad : kBadImages) {
        SCOPED_TRACE(bad.name);
        Bytes image(Client().Area().size());
        MakeRequest(ECommand::Get, {{EObjectIDTablet, 0}, {EParameterIDTabletStatus}}, {1})
            ->Pack(image.data(), static_cast<std::uint32_t>(image.size()), nullptr);
        bad.spoil(image);
        Service().Log().Clear();

        Client().SendBytes(image);
        CEventPacket answer;
        ASSERT_EQ(Client().Receive(answer), Outcome::Answered);
        EXPECT_EQ(answer.Status, bad.status);
        const std::vector<service::RequestRecord> records = Service().Log().Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_TRUE(records[0].refused);
        EXPECT_EQ(records[0].status, bad.status);

        EXPECT_EQ(AskVersion(Client()).status, 0);
    }
}

TEST_F(ServiceTest, AnAnswerThatDoesNotFitTheAreaGoesOutWithoutItsData)
{
    // The curve takes 514 bytes, which leaves 86 of the 600 for the header and descriptor, too few
    // for the answer. The Get itself carries no data and still fits.
    Restart(ServiceOptions{.dataSize = 600});
    const Reply reply = Ask(Client(), ECommand::Get,
                            PenControl(1, EParameterIDPressCurveWintab));
    EXPECT_EQ(reply.outcome, Outcome::Answered);
    // The client learns of the overflow from the status and gets no shortened curve.
    EXPECT_EQ(reply.status, service::kStatusAnswerTooLarge);
    EXPECT_TRUE(reply.data.empty());
}

}  // namespace
}  // namespace qor::test
