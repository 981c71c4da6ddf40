// The fault switches: each one observable by a client, used up when counted, limited to its
// parameter when given one.
#include "link/event_packet.h"
#include "tests/service/service_fixture.h"

namespace qor::test {
namespace {

using service::Fault;
using Bytes = std::vector<std::uint8_t>;

const std::vector<ChainKey> kTabletStatus = {{EObjectIDTablet, 1}, {EParameterIDTabletStatus}};
const std::vector<ChainKey> kOemCode = {{EObjectIDTablet, 1}, {EParameterIDFirmwareOEMCode}};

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
    for (AnswerFaultCase entry : kAnswerFaults) {
        SCOPED_TRACE(entry.name);
        Service().Faults().Add(entry.fault.Times(1));
        EXPECT_TRUE(entry.faulty(Ask(Client(), ECommand::Get, kTabletStatus)));
        EXPECT_TRUE(IsNormalStatusAnswer(Ask(Client(), ECommand::Get, kTabletStatus)));
        Service().Faults().Clear();
    }
}

TEST_F(ServiceTest, AFaultWithoutACountStaysUntilCleared)
{
    Service().Faults().Add(Fault::Status(0x77).ForParameter(EParameterIDFirmwareOEMCode));
    EXPECT_EQ(Ask(Client(), ECommand::Get, kOemCode).status, 0x77);
    EXPECT_EQ(Ask(Client(), ECommand::Get, kOemCode).status, 0x77);
    EXPECT_EQ(Ask(Client(), ECommand::Get, kTabletStatus).status, 0);
    Service().Faults().Clear();
    EXPECT_EQ(Ask(Client(), ECommand::Get, kOemCode).status, 0);
}

TEST_F(ServiceTest, OtherVersionAnswersTheVersionRequestOnly)
{
    Service().Faults().Add(Fault::Version({7, 5, 2, 0, 1}).Times(1));
    EXPECT_EQ(AskVersion(Client()).data, (Bytes{7, 5, 2, 0, 1}));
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
    EXPECT_EQ(WaitForSingleObject(Client().Handle(channel::kAnswerReadyOffset), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(IsNormalStatusAnswer(Ask(Client(), ECommand::Get, kTabletStatus)));
}

TEST_F(ServiceTest, ALateAnswerComesAfterItsDelayAndNotBefore)
{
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
        Service().Faults().Add(Fault(fault).Times(1));
        RawClient refused;
        EXPECT_FALSE(refused.Connect());
        EXPECT_TRUE(WaitUntil(NamedBlockIsEmpty));
        EXPECT_TRUE(WaitUntil([&] { return Service().Clients().empty(); }));

        RawClient next;
        ASSERT_TRUE(next.Connect());
        EXPECT_EQ(AskVersion(next).status, 0);
        next.Close();
        ASSERT_TRUE(WaitUntil([&] { return Service().Clients().empty(); }));
    }
}

}  // namespace
}  // namespace qor::test
