// The library against tablet-sim.exe in another process: connect, version gate, a stopped
// service, timeouts, the closed event, notifications posted to a real window, two clients at
// once, the vendor functions on the wire, and no handle left behind by a channel.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/integration/link_processes.h"
#include "tests/support/message_boxes.h"
#include "tests/support/service_registration.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

constexpr const char* kNoOem = "0 4008636142";  // FALSE, the out value untouched (0xEEEEEEEE)

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

size_t Count(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// A handle given in decimal, as the trace writes it: eight upper-case hexadecimal digits.
std::string HexWord(const std::string& decimal)
{
    static const char kDigits[] = "0123456789ABCDEF";
    unsigned long value = std::stoul(decimal);
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4)
        text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return text;
}

// A request that has to connect first. The library waits 100 ms for the service's ready signal;
// on a loaded machine that may be missed, which fails that one request, and the next tries
// again. That, not that every connect succeeds, is what the library promises.
bool AnswersAfterConnecting(LinkClient& client, const std::string& request, const std::string& answer,
                            const std::string& failure)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string got = client.Command(request);
        if (got == answer)
            return true;
        if (got != failure)
            return false;
    }
    return false;
}

bool OemAfterConnecting(LinkClient& client) { return AnswersAfterConnecting(client, "oem 0", "1 0", kNoOem); }

std::wstring LocalisedDirectory() { return ProgramDirectory() + L"\\l10n"; }

class Link : public ::testing::Test {
protected:
    // A service registration left by a killed test would change what every link test sees.
    Link()
    {
        RemoveStaleTabletService();
        m_settings.Dword(L"TraceToDebugOut", 1);
    }
    ScopedSettings m_settings;
};

TEST_F(Link, LoadingWithoutACallMakesNoContact)
{
    TabletSim sim;
    LinkClient client;
    const std::string threads = client.Command("threads");
    ASSERT_EQ(client.Command("load"), "ok");
    EXPECT_EQ(client.Command("threads"), threads);
    ASSERT_EQ(client.Command("free"), "ok");
    EXPECT_EQ(client.Command("loaded"), "no");
    EXPECT_EQ(sim.Command("clients"), "ok");
    EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(Link, VendorFunctionsAnswerAndSendExactlyTheirRequests)
{
    TabletSim sim;
    LinkClient client;
    ASSERT_EQ(client.Command("load"), "ok");

    EXPECT_EQ(client.Command("oem 0"), "1 0");
    EXPECT_EQ(client.Command("eventex 2 1 2A 2:0:0 165:0:0"), "1 2A");   // Set the OEM code
    EXPECT_EQ(client.Command("oem 0"), "1 42");
    EXPECT_EQ(client.Command("eventex 1 4 - 2:0:0 165:0:0"), "1 2A");    // a 4-byte Get of a 1-byte value
    EXPECT_EQ(client.Command("onoff 0 5"), "1");
    EXPECT_EQ(client.Command("mouse 4"), "1");
    EXPECT_EQ(client.Command("mouse 1"), "1");
    EXPECT_EQ(client.Command("version 261"), "1 070501052B000000");
    EXPECT_EQ(client.Command("version -2"), "1 01050700EEEEEEEE");
    EXPECT_EQ(client.Command("version 256"), "1 0100050508000000");
    EXPECT_EQ(client.Command("version 2 null"), "1 EEEEEEEEEEEEEEEE");
    EXPECT_EQ(client.Command("version 1"), "0 EEEEEEEEEEEEEEEE");
    EXPECT_EQ(client.Command("version 512"), "1 EEEEEEEEEEEEEEEE");
    EXPECT_EQ(client.Command("rawsize"), "65536");

    const std::vector<std::string> wire = {
        "cmd=Get keys=1/0/0,219/0/0 data= status=0x0000",  // the version, once per process
        "cmd=Get keys=2/0/0,165/0/0 data= status=0x0000",
        "cmd=Set keys=2/0/0,165/0/0 data=2A status=0x0000",
        "cmd=Get keys=2/0/0,165/0/0 data= status=0x0000",
        "cmd=Get keys=2/0/0,165/0/0 data=00000000 status=0x0000",
        "cmd=Set keys=2/0/0,186/0/0 data=01 status=0x0000",
        "cmd=Set keys=14/0/0,565/0/0 data=01 status=0x0000",
        "cmd=Set keys=14/0/0,568/0/0 data=00 status=0x0000",
        "cmd=Set keys=14/0/0,565/0/0 data=00 status=0x0000",
        "cmd=Set keys=14/0/0,568/0/0 data=00 status=0x0000",
        "cmd=Get keys=1/0/0,219/0/0 data= status=0x0000",  // OrvelaVersion(261) asks again
    };
    std::vector<std::string> logged;
    for (const std::string& line : sim.Requests())
        logged.push_back(line.substr(line.find("cmd=")));
    EXPECT_EQ(logged, wire);

    const auto traces = client.TakeDebugStrings();
    EXPECT_TRUE(Contains(traces, "Opened shared memory client 1\r\n"));
    EXPECT_TRUE(Contains(traces, "Wintab 7.5.1.43  Driver 7.5.1.43\r\n"));
    EXPECT_TRUE(Contains(traces, "Get not correct size. req 4, got 1\r\n"));
}

TEST_F(Link, OrvelaVersion512TellsWhetherTheServiceChannelExists)
{
    LinkClient client;
    ASSERT_EQ(client.Command("load"), "ok");
    EXPECT_EQ(client.Command("version 512"), "0 EEEEEEEEEEEEEEEE");
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "Could not open Mutex\r\n"));
    TabletSim sim;
    EXPECT_EQ(client.Command("version 512"), "1 EEEEEEEEEEEEEEEE");
}

TEST_F(Link, AServiceOfAnotherRevisionIsRefusedOnceWithABoxAndThenWithoutContact)
{
    TabletSim sim(L"--version 7.5.2");
    LinkClient client(LocalisedDirectory());
    ASSERT_EQ(client.Command("load"), "ok");
    client.Send("oem 0");
    const auto box = WaitForMessageBox(client.Id());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, L"Neutral: other service version");
    EXPECT_EQ(box->text, L"Neutral: the tablet service has another version.");
    ASSERT_TRUE(PressOk(*box));
    EXPECT_EQ(client.ReadLine(), kNoOem);

    MessageBoxWatch watch(client.Id());
    EXPECT_EQ(client.Command("oem 0"), kNoOem);
    EXPECT_EQ(client.Command("onoff 0 1"), "0");
    EXPECT_TRUE(watch.Stop().empty());
    EXPECT_EQ(sim.Requests().size(), 1u) << "only the version was asked";
    const auto traces = client.TakeDebugStrings();
    EXPECT_TRUE(Contains(traces, "Wintab 7.5.1.43  Driver 7.5.2.43\r\n")) << ::testing::PrintToString(traces);
    EXPECT_EQ(Count(traces, "SimpleTAAEventCall - Asked (already failed)\r\n"), 2u);
}

TEST_F(Link, AServiceThatDiffersOnlyInStageOrBuildIsAccepted)
{
    for (const wchar_t* version : {L"7.5.1.1.99", L"7.5.1.5.0"}) {
        TabletSim sim(std::wstring(L"--version ") + version);
        LinkClient client;
        ASSERT_EQ(client.Command("load"), "ok");
        EXPECT_EQ(client.Command("oem 0"), "1 0");
    }
}

TEST_F(Link, ARequestWithoutAnswerTearsTheChannelDownAndTheNextBuildsANewOne)
{
    TabletSim sim;
    LinkClient client;
    ASSERT_EQ(client.Command("load"), "ok");
    ASSERT_EQ(client.Command("oem 0"), "1 0");
    const std::string threads = client.Command("threads");
    ASSERT_EQ(sim.Command("fault no-answer count=1"), "ok");
    EXPECT_EQ(client.Command("oem 0"), kNoOem);
    const auto traces = client.TakeDebugStrings();
    EXPECT_TRUE(Contains(traces, "Shared memory timeout failure (delete)\r\n"));
    EXPECT_EQ(std::stoi(client.Command("threads")), std::stoi(threads) - 1) << "the relay thread ended";

    EXPECT_EQ(client.Command("oem 0"), "1 0");
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "Opened shared memory client 2\r\n"));
    EXPECT_EQ(client.Command("threads"), threads) << "a new relay thread";
}

// The relay thread sees the closed event first; the next request does not go over the closed
// channel but over a new one.
TEST_F(Link, AClosedChannelEndsTheRelayThreadAndTheNextRequestRebuildsIt)
{
    TabletSim sim;
    LinkClient client;
    ASSERT_EQ(client.Command("load"), "ok");
    ASSERT_EQ(client.Command("oem 0"), "1 0");
    const std::string threads = client.Command("threads");
    ASSERT_EQ(sim.Command("close " + std::to_string(client.Id())), "ok");
    EXPECT_TRUE(client.CommandEventually("threads", std::to_string(std::stoi(threads) - 1)));
    EXPECT_TRUE(OemAfterConnecting(client));
    const auto traces = client.TakeDebugStrings();
    EXPECT_FALSE(Contains(traces, "Shared memory read failure\r\n"));
    EXPECT_TRUE(Contains(traces, "Opened shared memory client 2\r\n"));
    EXPECT_EQ(client.Command("threads"), threads) << "a new relay thread";
}

TEST_F(Link, NotificationsArePostedToTheWindowTheyName)
{
    TabletSim sim;
    LinkClient client;
    ASSERT_EQ(client.Command("load"), "ok");
    const std::string window = client.Command("window");
    ASSERT_EQ(client.Command("oem 0"), "1 0");
    const std::string pid = std::to_string(client.Id());
    // Dropped: no window, no message, a window of another process, a map reference from another
    // process, 4 bytes.
    ASSERT_EQ(sim.Command("notify " + pid + " 0 32769 1 1"), "ok");
    LinkClient other;
    const std::string foreign = other.Command("window");
    ASSERT_EQ(sim.Command("notify " + pid + " " + foreign + " 32769 1 1"), "ok");
    ASSERT_EQ(sim.Command("notify " + pid + " " + window + " 0 1 1"), "ok");
    ASSERT_EQ(sim.Command("notify-raw " + pid + " 0100000002000000"), "ok");
    ASSERT_EQ(sim.Command("notify-raw " + pid + " 01020304"), "ok");
    ASSERT_EQ(sim.Command("notify " + pid + " " + window + " 32769 7 4294967287"), "ok");
    EXPECT_EQ(client.Command("messages 1"), "32769:7:-9");
    EXPECT_EQ(client.Command("messages"), "-");
    // A missing window or message is dropped without a word; the window of another process and
    // the foreign map reference are refused with one line each.
    std::vector<std::string> relayLines;
    for (const std::string& line : client.TakeDebugStrings())
        if (line.rfind("PostMessage", 0) == 0 || line.rfind("Notification", 0) == 0)
            relayLines.push_back(line);
    const std::vector<std::string> expected = {
        "PostMessage refused: msg 32769, window 0x" + HexWord(foreign) + " is not of this process\r\n",
        "Notification map 0x00000001 is not one of this process\r\n",
    };
    EXPECT_EQ(relayLines, expected);
    EXPECT_EQ(other.Command("messages"), "-");
}

TEST_F(Link, TwoClientsHaveAChannelEachAndGetTheirOwnMessages)
{
    TabletSim sim;
    LinkClient first, second;
    std::string windows[2];
    LinkClient* clients[] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(clients[i]->Command("load"), "ok");
        windows[i] = clients[i]->Command("window");
        ASSERT_EQ(clients[i]->Command("oem 0"), "1 0");
    }
    const DWORD low = std::min(first.Id(), second.Id()), high = std::max(first.Id(), second.Id());
    EXPECT_EQ(sim.Command("clients"), "ok " + std::to_string(low) + " " + std::to_string(high));
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(sim.Command("notify " + std::to_string(clients[i]->Id()) + " " + windows[i] + " " +
                              std::to_string(0x8000 + i) + " 0 0"),
                  "ok");
    EXPECT_EQ(first.Command("messages 1"), "32768:0:0");
    EXPECT_EQ(second.Command("messages 1"), "32769:0:0");
}

TEST_F(Link, ConnectAndTeardownCyclesLeaveNoHandleBehind)
{
    m_settings.Dword(L"TraceToDebugOut", 0);
    TabletSim sim;
    LinkClient client;
    const std::string pid = std::to_string(client.Id());
    ASSERT_EQ(client.Command("load"), "ok");
    // The closed channel is torn down by the next cycle's first request.
    const auto cycle = [&] {
        ASSERT_TRUE(OemAfterConnecting(client));
        ASSERT_EQ(sim.Command("close " + pid), "ok");
    };
    cycle();
    const std::string handles = client.Command("handles");
    ASSERT_NE(handles, "0");
    for (int i = 0; i < 100 && !HasFatalFailure(); ++i)
        cycle();
    EXPECT_EQ(client.Command("handles"), handles);
}

TEST_F(Link, FailedHandshakesLeaveNoHandleBehindAndAreNeverUsed)
{
    m_settings.Dword(L"TraceToDebugOut", 0);
    TabletSim sim;
    LinkClient client;
    ASSERT_EQ(client.Command("load"), "ok");
    ASSERT_EQ(client.Command("oem 0"), "1 0");
    const int threads = std::stoi(client.Command("threads"));
    ASSERT_EQ(sim.Command("close " + std::to_string(client.Id())), "ok");
    ASSERT_TRUE(client.CommandEventually("threads", std::to_string(threads - 1)));
    // The closed channel goes with the first request, whose new connect is refused.
    ASSERT_EQ(sim.Command("fault refuse-ready count=1"), "ok");
    ASSERT_EQ(client.Command("oem 0"), kNoOem);
    const std::string handles = client.Command("handles");
    for (int i = 0; i < 20 && !HasFatalFailure(); ++i) {
        for (const char* fault : {"fault refuse-ready count=1", "fault incomplete-block count=1"}) {
            ASSERT_EQ(sim.Command(fault), "ok");
            ASSERT_EQ(client.Command("oem 0"), kNoOem) << fault;
        }
    }
    EXPECT_EQ(client.Command("handles"), handles);
    EXPECT_TRUE(OemAfterConnecting(client));
}

// A channel that the service closes after the application freed the library ends with its
// relay thread, which unloads the library on its way out; the library loads and connects again.
TEST_F(Link, TheRelayThreadUnloadsALibraryTheApplicationFreed)
{
    TabletSim sim;
    LinkClient client;
    const std::string pid = std::to_string(client.Id());
    for (int i = 0; i < 3 && !HasFatalFailure(); ++i) {
        ASSERT_EQ(client.Command("load"), "ok");
        ASSERT_TRUE(OemAfterConnecting(client));
        ASSERT_EQ(client.Command("free"), "ok");
        ASSERT_EQ(client.Command("loaded"), "yes") << "the relay thread holds the library";
        ASSERT_EQ(sim.Command("close " + pid), "ok");
        ASSERT_TRUE(client.CommandEventually("loaded", "no"));
    }
}

// The Windows service exists but is stopped: the library says so once, in a box, unless
// "WintabTimeout" is 0.
class StoppedService : public Link {
protected:
    void SetUp() override
    {
        SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(manager, nullptr);
        const std::wstring binary = L"\"" + ServiceDirectory() + L"\\tablet-sim.exe\" --service";
        m_service = CreateServiceW(manager, L"OTabletServiceQor", L"OTabletServiceQor", SERVICE_ALL_ACCESS,
                                   SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                   binary.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
        CloseServiceHandle(manager);
        ASSERT_NE(m_service, nullptr);
    }
    void TearDown() override
    {
        if (m_service) {
            DeleteService(m_service);
            CloseServiceHandle(m_service);
        }
    }
    SC_HANDLE m_service = nullptr;
};

TEST_F(StoppedService, IsReportedOnceInABox)
{
    LinkClient client(LocalisedDirectory());
    ASSERT_EQ(client.Command("load"), "ok");
    client.Send("oem 0");
    const auto box = WaitForMessageBox(client.Id());
    ASSERT_TRUE(box);
    // The neutral block holds the strings 4000 to 4015 but no 4003, and a user whose language
    // matches the row found reads through the system's lookup, which finds that block first.
    EXPECT_EQ(box->title, L"Neutral: service stopped");
    EXPECT_EQ(box->text, L"");
    ASSERT_TRUE(PressOk(*box));
    EXPECT_EQ(client.ReadLine(), kNoOem);

    MessageBoxWatch watch(client.Id());
    EXPECT_EQ(client.Command("oem 0"), kNoOem);
    EXPECT_TRUE(watch.Stop().empty());
    const auto traces = client.TakeDebugStrings();
    EXPECT_EQ(Count(traces, "WaitForService: Service stopped\r\n"), 2u);
    EXPECT_EQ(Count(traces, "Driver not running\r\n"), 2u);
}

TEST_F(StoppedService, ShowsNoBoxWhenTheTimeoutIsZero)
{
    m_settings.Dword(L"WintabTimeout", 0);
    LinkClient client(LocalisedDirectory());
    ASSERT_EQ(client.Command("load"), "ok");
    MessageBoxWatch watch(client.Id());
    EXPECT_EQ(client.Command("oem 0"), kNoOem);
    EXPECT_TRUE(watch.Stop().empty());
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "WaitForService: Service stopped\r\n"));
}

TEST_F(Link, AServiceThatIsNotInstalledFailsWithoutABox)
{
    LinkClient client(LocalisedDirectory());
    ASSERT_EQ(client.Command("load"), "ok");
    MessageBoxWatch watch(client.Id());
    EXPECT_EQ(client.Command("oem 0"), kNoOem);
    EXPECT_TRUE(watch.Stop().empty());
    const auto traces = client.TakeDebugStrings();
    EXPECT_TRUE(Contains(traces, "Could not open Mutex OrvelaQorWintabConnectionMutex\r\n"));
    EXPECT_TRUE(Contains(traces, "SimpleTAAEventCall - GetDriverVersion failed\r\n"));
}

}  // namespace
}  // namespace qor::test
