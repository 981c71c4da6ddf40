// Applications that start together, as at log-in: sixteen processes make their first Wintab call
// at the same moment, released by one named event. Each first call succeeds, each process has a
// channel of its own, and tablet-sim holds each process's context as that process's own.
// QOR_CONNECT_ROUNDS sets the number of rounds.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/integration/context_processes.h"
#include "tests/support/service_registration.h"

namespace qor::test {
namespace {

constexpr unsigned kProcesses = 16;
constexpr unsigned kRounds = 3;
constexpr const char* kReleaseName = "QorTestReleaseClients";
// How long tablet-sim waits for the next enabled context; they are all open already.
constexpr const char* kTopContext = "wait-context 10000";

unsigned Rounds()
{
    const char* text = std::getenv("QOR_CONNECT_ROUNDS");
    const unsigned rounds = text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 0;
    return rounds ? rounds : kRounds;
}

// "ok HANDLE PID" of wait-context.
struct TopContext {
    unsigned handle = 0;
    DWORD owner = 0;
};

TopContext ParseTop(const std::string& reply)
{
    std::istringstream words(reply);
    std::string ok, handle;
    TopContext top;
    words >> ok >> handle >> top.owner;
    top.handle = static_cast<unsigned>(std::stoul(handle, nullptr, 16));
    return top;
}

class SimultaneousConnect : public ::testing::Test {
protected:
    // A stale registration would have a failed connect wait minutes for a Windows service.
    SimultaneousConnect() { RemoveStaleTabletService(); }

    void RunRound()
    {
        std::vector<std::unique_ptr<ContextClient>> clients;
        for (unsigned i = 0; i < kProcesses; ++i)
            clients.push_back(std::make_unique<ContextClient>());
        const HANDLE release = CreateEventA(nullptr, TRUE, FALSE, kReleaseName);
        ASSERT_NE(release, nullptr);
        for (auto& client : clients)
            client->Send(std::string("after ") + kReleaseName + " open A 1");
        const ULONGLONG released = GetTickCount64();
        SetEvent(release);
        std::vector<unsigned> contexts;
        for (auto& client : clients)
            contexts.push_back(static_cast<unsigned>(std::stoul(client->ReadLine())));
        m_slowestRound = std::max(m_slowestRound, GetTickCount64() - released);
        CloseHandle(release);

        // The last round's processes may still be on the list for a moment.
        const std::string connected = m_sim.Command("clients") + " ";
        for (std::size_t i = 0; i < clients.size(); ++i) {
            EXPECT_NE(contexts[i], 0u) << "the first call of process " << clients[i]->Id();
            EXPECT_NE(connected.find(" " + std::to_string(clients[i]->Id()) + " "), std::string::npos)
                << "a channel for process " << clients[i]->Id();
        }

        // The service names the owner of its top context; its opener closes it, and the next
        // one comes to the top.
        for (std::size_t closed = 0; closed < clients.size() && !HasFailure(); ++closed) {
            const TopContext top = ParseTop(m_sim.Command(kTopContext));
            const auto opener = std::find(contexts.begin(), contexts.end(), top.handle);
            ASSERT_NE(opener, contexts.end()) << "context " << top.handle << " that no process opened";
            ContextClient& client = *clients[static_cast<std::size_t>(opener - contexts.begin())];
            EXPECT_EQ(top.owner, client.Id()) << "context " << top.handle;
            ASSERT_EQ(client.Command("close " + std::to_string(top.handle)), "1");
            *opener = 0;
        }
    }

    TabletSim m_sim;
    ULONGLONG m_slowestRound = 0;  // from the release to the last process's open
};

TEST_F(SimultaneousConnect, EveryProcessGetsItsOwnChannelAndOwnsItsContext)
{
    const unsigned rounds = Rounds();
    for (unsigned round = 0; round < rounds && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        RunRound();
    }
    std::printf("%u rounds of %u processes connecting at once: every open answered within %llu ms of the release\n",
                rounds, kProcesses, m_slowestRound);
}

}  // namespace
}  // namespace qor::test
