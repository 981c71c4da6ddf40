// Loading and freeing the library over and over, as applications do: without a call, with a
// call and a channel that the service then closes, and with a call while the channel lives.
// Every cycle answers right, no FreeLibrary hangs, and the process holds no more handles, TLS
// slots or memory afterwards than before. QOR_UNLOAD_CYCLES sets the number of cycles.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "tests/integration/link_processes.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

// A batch of cycles may take long on a loaded machine; a hang is caught by the client's
// watchdog, which names the step.
constexpr DWORD kBatchTimeout = 600000;
constexpr unsigned kWarmUpCycles = 10;

// Averages over the measured cycles that still count as no growth.
constexpr double kHandlesPerCycle = 0.1;
constexpr double kBytesPerCycle = 4096;

unsigned MeasuredCycles()
{
    const char* text = std::getenv("QOR_UNLOAD_CYCLES");
    const unsigned cycles = text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 0;
    return cycles ? cycles : 200;
}

struct Counts {
    long long handles = 0;
    long long tlsIndex = 0;
    long long committed = 0;
};

class UnloadClient {
public:
    UnloadClient() : m_process(L"\"" + SiblingProgram(L"unload_client.exe") + L"\"", false) {}
    std::string Command(const std::string& line) { return m_process.Command(line, kBatchTimeout); }
    void Send(const std::string& line) { m_process.Send(line); }
    std::string ReadLine() { return m_process.ReadLine(kBatchTimeout); }
    std::string Id() { return std::to_string(m_process.Id()); }
    Counts Read()
    {
        std::istringstream in(Command("counts"));
        Counts counts;
        in >> counts.handles >> counts.tlsIndex >> counts.committed;
        return counts;
    }

private:
    ChildProcess m_process;
};

class Unload : public ::testing::Test {
protected:
    // Tracing on, to a file: each load opens the trace stream, and unload must give it back.
    Unload() { m_settings.Dword(L"TraceToDebugOut", 1).String(L"TraceFileName", m_scratch.Path(L"trace")); }

    // Runs `cycles` cycles through `batch`, which answers "ok" or what went wrong, first a few
    // to settle what the first loads bring in for good (system DLLs, heap), then the measured
    // ones.
    void ExpectNoGrowth(const std::function<std::string(unsigned)>& batch)
    {
        ASSERT_EQ(batch(kWarmUpCycles), "ok");
        const Counts before = m_client.Read();
        const unsigned cycles = MeasuredCycles();
        ASSERT_EQ(batch(cycles), "ok");
        const Counts after = m_client.Read();
        std::printf("%u cycles: handles %lld -> %lld, lowest free TLS index %lld -> %lld, committed %lld -> %lld bytes\n",
                    cycles, before.handles, after.handles, before.tlsIndex, after.tlsIndex, before.committed,
                    after.committed);
        ASSERT_GT(before.handles, 0) << "the handle table could not be read";
        EXPECT_LE(after.handles - before.handles, kHandlesPerCycle * cycles)
            << before.handles << " handles before, " << after.handles << " after " << cycles << " cycles";
        EXPECT_EQ(after.tlsIndex, before.tlsIndex) << "TLS slots leaked";
        EXPECT_LE(after.committed - before.committed, kBytesPerCycle * cycles)
            << before.committed << " bytes committed before, " << after.committed << " after";
    }

    ScratchDirectory m_scratch;
    ScopedSettings m_settings;
    UnloadClient m_client;
};

TEST_F(Unload, WithoutACallTheLibraryGoesAtEachFree)
{
    ExpectNoGrowth([&](unsigned cycles) { return m_client.Command("bare " + std::to_string(cycles)); });
}

TEST_F(Unload, AfterTheServiceClosedTheChannelTheLibraryGoesAndNoFreeHangs)
{
    TabletSim sim;
    const std::string pid = m_client.Id();
    ExpectNoGrowth([&](unsigned cycles) {
        for (unsigned cycle = 0; cycle < cycles; ++cycle) {
            if (const std::string opened = m_client.Command("open"); opened != "ok")
                return opened;
            // The free races the relay thread's own end: either may drop the last reference, and
            // unload once waited here for an exiting thread that needed the loader lock.
            m_client.Send("free");
            if (const std::string closed = sim.Command("close " + pid); closed != "ok")
                return "tablet-sim: " + closed;
            if (const std::string freed = m_client.ReadLine(); freed != "ok")
                return freed;
        }
        return std::string("ok");
    });
}

TEST_F(Unload, WhileTheChannelLivesTheRelayThreadKeepsTheLibrary)
{
    TabletSim sim;
    ExpectNoGrowth([&](unsigned cycles) { return m_client.Command("live " + std::to_string(cycles)); });
    // The relay thread lets go once the channel closes, and the library goes with it.
    ASSERT_EQ(sim.Command("close " + m_client.Id()), "ok");
    EXPECT_EQ(m_client.Command("gone"), "ok");
}

}  // namespace
}  // namespace qor::test
