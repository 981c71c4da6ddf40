// A killed tablet service says nothing, and yet the library sees it gone: a call that waits for
// its answer fails without waiting out the answer timeout, and the relay thread of an idle channel
// ends. Both where tablet-sim duplicates its handles into the client (the handshake names the
// client) and where it hands over its own (the handshake names the service). The next call after
// a new service is ready goes over a new channel.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "tests/integration/link_processes.h"
#include "tests/support/service_registration.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

constexpr const char* kNoOem = "0 4008636142";  // FALSE, the out value untouched (0xEEEEEEEE)
constexpr const char* kOemRequest = "cmd=Get keys=2/0/0,165/0/0";
const std::string kTimeoutLine = "Shared memory timeout failure (delete)\r\n";
const std::string kEndedLine = "Shared memory service ended (delete)\r\n";
const std::string kRelayEndedLine = "Shared memory service ended\r\n";
const std::string kReopenedLine = "Opened shared memory client 1\r\n";
// How often, and how far apart, the log and the client's threads are looked at.
constexpr int kLooks = 1000;
constexpr DWORD kLookInterval = 10;

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct HandOver {
    const char* name;
    const wchar_t* options;
};

constexpr HandOver kHandOvers[] = {
    {"handles duplicated into the client", L""},
    {"the service's own handles", L"--own-handles"},
};

class DeadService : public ::testing::TestWithParam<HandOver> {
protected:
    DeadService()
    {
        RemoveStaleTabletService();
        m_settings.Dword(L"TraceToDebugOut", 1);
    }

    void Connect()
    {
        ASSERT_EQ(m_client.Command("load"), "ok");
        ASSERT_EQ(m_client.Command("oem 0"), "1 0");
    }

    bool LoggedEventually(const std::string& text, std::size_t count)
    {
        for (int look = 0; look < kLooks; ++look) {
            if (m_sim->Requests(text).size() >= count)
                return true;
            Sleep(kLookInterval);
        }
        return false;
    }

    // A new service, and a call over a new channel to it.
    void ExpectANewChannel()
    {
        m_sim.emplace(GetParam().options);
        EXPECT_EQ(m_client.Command("oem 0"), "1 0");
        EXPECT_TRUE(Contains(m_client.TakeDebugStrings(), kReopenedLine));
    }

    ScopedSettings m_settings;
    std::optional<TabletSim> m_sim{std::in_place, GetParam().options};
    LinkClient m_client;
};

TEST_P(DeadService, FailsTheCallThatWaitsForItsAnswer)
{
    Connect();
    ASSERT_EQ(m_sim->Command("fault no-answer count=1"), "ok");
    const std::size_t asked = m_sim->Requests(kOemRequest).size();
    m_client.Send("oem 0");
    ASSERT_TRUE(LoggedEventually(kOemRequest, asked + 1)) << "the call reached the service";
    const ULONGLONG killed = GetTickCount64();
    m_sim->Kill();
    EXPECT_EQ(m_client.ReadLine(), kNoOem);
    std::printf("%s: the waiting call failed %llu ms after the kill began\n", GetParam().name,
                GetTickCount64() - killed);
    m_sim.reset();
    const auto lines = m_client.TakeDebugStrings();
    EXPECT_TRUE(Contains(lines, kEndedLine));
    EXPECT_FALSE(Contains(lines, kTimeoutLine)) << "no call waits out its answer timeout";
    ExpectANewChannel();
}

TEST_P(DeadService, EndsTheRelayThreadOfAnIdleChannel)
{
    Connect();
    const int threads = std::stoi(m_client.Command("threads"));
    m_sim->Kill();
    m_sim.reset();
    EXPECT_TRUE(m_client.CommandEventually("threads", std::to_string(threads - 1)));
    EXPECT_TRUE(Contains(m_client.TakeDebugStrings(), kRelayEndedLine));
    ExpectANewChannel();
    EXPECT_EQ(m_client.Command("threads"), std::to_string(threads)) << "a new relay thread";
}

INSTANTIATE_TEST_SUITE_P(HandOvers, DeadService, ::testing::ValuesIn(kHandOvers),
                         [](const auto& info) { return info.index == 0 ? "Duplicated" : "OwnHandles"; });

}  // namespace
}  // namespace qor::test
