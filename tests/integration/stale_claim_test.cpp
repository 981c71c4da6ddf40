// A client that stops mid-connect never keeps the next one out: claim_client.exe runs the
// library's connect steps up to its claim on the service's control block, or up to asking the
// service, and is then killed or just stays; an application that starts afterwards connects with
// its first call and is the service's only client.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/integration/link_processes.h"
#include "tests/support/child_process.h"
#include "tests/support/service_registration.h"

namespace qor::test {
namespace {

struct Stop {
    const char* name;
    bool asked;   // it asked the service to connect after its claim
    bool killed;  // else it lives on, silent
};

constexpr Stop kStops[] = {
    {"killed after its claim", false, true},
    {"killed after asking the service", true, true},
    {"silent after its claim", false, false},
    {"silent after asking the service", true, false},
};

class StaleClaim : public ::testing::TestWithParam<Stop> {
protected:
    // A stale registration would have a failed connect wait minutes for a Windows service.
    StaleClaim() { RemoveStaleTabletService(); }

    TabletSim m_sim;
};

TEST_P(StaleClaim, DoesNotKeepTheNextClientOut)
{
    const Stop& stop = GetParam();
    ChildProcess claimant(L"\"" + SiblingProgram(L"claim_client.exe") + L"\"", false);
    ASSERT_EQ(claimant.Command("claim"), "ok");
    if (stop.asked)
        ASSERT_EQ(claimant.Command("signal"), "ok");
    if (stop.killed)
        claimant.Kill();

    LinkClient next;
    ASSERT_EQ(next.Command("load"), "ok");
    EXPECT_EQ(next.Command("oem 0"), "1 0") << "its first call";
    EXPECT_EQ(m_sim.Command("clients"), "ok " + std::to_string(next.Id()));
}

INSTANTIATE_TEST_SUITE_P(Stops, StaleClaim, ::testing::ValuesIn(kStops), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (*c != ' ')
            name += *c;
    return name;
});

}  // namespace
}  // namespace qor::test
