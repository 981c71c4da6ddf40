// The service side of the link on its own: the named objects, the handshake in both handle
// modes, one channel per client process, and Stop.
#include <algorithm>
#include <string>

#include "link/event_packet.h"
#include "tests/service/service_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/process_counts.h"

namespace qor::test {
namespace {

using service::ServiceOptions;
using service::StartResult;
using service::TabletService;

std::vector<std::uint32_t> Sorted(std::vector<std::uint32_t> pids)
{
    std::sort(pids.begin(), pids.end());
    return pids;
}

TEST_F(ServiceTest, OnlyOneServiceHoldsTheNamedObjects)
{
    TabletService second;
    EXPECT_EQ(second.Start(), StartResult::AlreadyRunning);
    Service().Stop();
    EXPECT_EQ(second.Start(), StartResult::Started);
}

TEST_F(ServiceTest, ClientsTakeTheHandlesOverInBothModesAndLeaveTheBlockEmpty)
{
    const DWORD self = GetCurrentProcessId();
    for (const bool ownHandles : {false, true}) {
        SCOPED_TRACE(ownHandles ? "the service's own handles" : "duplicated into the client");
        Restart(ServiceOptions{.ownHandles = ownHandles});

        // A client in the service's process always gets handles of this process.
        ASSERT_FALSE(Client().Area().empty());
        EXPECT_EQ(Client().BlockProcessId(), self);
        EXPECT_TRUE(NamedBlockIsEmpty());

        ChildProcess child(ProbeClient(), false);
        EXPECT_EQ(child.ReadLine(), "block-pid " + std::to_string(ownHandles ? self : child.Id()));
        EXPECT_EQ(child.ReadLine(), "version 7.5.1");
        EXPECT_TRUE(NamedBlockIsEmpty());
        EXPECT_EQ(Service().Clients(), Sorted({self, child.Id()}));

        child.CloseInput();
        EXPECT_EQ(child.WaitForExit(), 0u);
        EXPECT_TRUE(WaitUntil([&] { return Service().Clients() == std::vector<std::uint32_t>{self}; }));
    }
}

TEST_F(ServiceTest, TwoClientProcessesAtOnceEachGetAChannel)
{
    // Started together, both knock at the gate at the same time.
    ChildProcess first(ProbeClient(), false);
    ChildProcess second(ProbeClient(), false);
    for (ChildProcess* child : {&first, &second}) {
        EXPECT_EQ(child->ReadLine(), "block-pid " + std::to_string(child->Id()));
        EXPECT_EQ(child->ReadLine(), "version 7.5.1");
    }
    EXPECT_TRUE(NamedBlockIsEmpty());
    EXPECT_EQ(Service().Clients(), Sorted({first.Id(), second.Id()}));
    EXPECT_EQ(first.Command("version"), "version 7.5.1");
    EXPECT_EQ(second.Command("version"), "version 7.5.1");
}

TEST_F(ServiceTest, StopSetsTheClosedEventOfEveryChannel)
{
    ChildProcess child(ProbeClient(), false);
    ASSERT_EQ(child.ReadLine(), "block-pid " + std::to_string(child.Id()));
    ASSERT_EQ(child.ReadLine(), "version 7.5.1");
    const HANDLE closed = Client().Handle(channel::kClosedOffset);

    Service().Stop();
    EXPECT_EQ(WaitForSingleObject(closed, 10000), WAIT_OBJECT_0);
    // The other process sees its channel closed instead of waiting for an answer.
    EXPECT_EQ(child.Command("version"), "version none");
}

TEST_F(ServiceTest, AClientProcessThatEndsWithoutClosingLosesItsChannel)
{
    ChildProcess child(ProbeClient(), false);
    ASSERT_EQ(child.ReadLine(), "block-pid " + std::to_string(child.Id()));
    ASSERT_EQ(child.ReadLine(), "version 7.5.1");
    ASSERT_EQ(Service().Clients(), std::vector<std::uint32_t>{child.Id()});
    child.Send("vanish");
    EXPECT_EQ(child.WaitForExit(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return Service().Clients().empty(); }));
}

TEST_F(ServiceTest, ClosingAChannelSignalsItsClientAndDropsIt)
{
    const HANDLE closed = Client().Handle(channel::kClosedOffset);
    EXPECT_TRUE(Service().CloseChannel(GetCurrentProcessId()));
    EXPECT_EQ(WaitForSingleObject(closed, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(Service().Clients().empty());
    EXPECT_FALSE(Service().CloseChannel(GetCurrentProcessId()));
}

TEST_F(ServiceTest, AClientThatNeverTakesTheBlockOverLeavesItEmptyAndNoReadySignal)
{
    Restart(ServiceOptions{.takeOverMs = 200});
    ASSERT_TRUE(RawClient::Knock());
    ASSERT_TRUE(WaitUntil(NamedBlockIsEmpty));
    const service::UniqueHandle ready(
        OpenEventA(SYNCHRONIZE, FALSE, channel::ObjectName(channel::NamedObject::ReadyEvent)));
    EXPECT_EQ(WaitForSingleObject(ready.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(WaitUntil([&] { return Service().Clients().empty(); }));

    RawClient next;
    ASSERT_TRUE(next.Connect());
    EXPECT_EQ(AskVersion(next).status, 0);
}

// A handle left behind by each connect grows with the connects. The count may still step up
// once or twice on its own: the thread library makes a lock's kernel event the first time two
// threads meet on it, which a loaded machine brings about at any cycle. So the growth is taken
// over all the cycles.
TEST_F(ServiceTest, ManyConnectsLeaveNoHandlesBehind)
{
    constexpr unsigned long kCycles = 100;
    constexpr unsigned long kGrowthAllowed = kCycles / 10;
    unsigned long afterFirst = 0;
    unsigned long count = 0;
    RawClient client;
    for (unsigned long cycle = 0; cycle < kCycles; ++cycle) {
        ASSERT_TRUE(client.Connect());
        // Answered: the channel the client had before is gone by now.
        ASSERT_EQ(AskVersion(client).outcome, Outcome::Answered);
        count = OwnHandleCount();
        ASSERT_NE(count, 0u) << "the handle table could not be read";
        if (cycle == 0)
            afterFirst = count;
        client.Close();
    }
    EXPECT_LE(count, afterFirst + kGrowthAllowed) << afterFirst << " handles after the first connect, " << count
                                                  << " after " << kCycles;
}

}  // namespace
}  // namespace qor::test
