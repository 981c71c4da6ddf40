// The tablet service ends and a new one starts while an application holds a context and keeps
// calling: ended as a user ends it (it closes every client's channel first) and killed (nothing
// tells the library; it sees the service's process gone). The application keeps its one
// loaded library and the context it opened first through it all: calls on it fail cleanly while
// no service runs, no request waits out its answer timeout, and once a new one is ready the
// context is open there again, under the handle the application holds, in its messages and its
// packets; after many restarts the process holds no more handles, threads or memory than after
// the first few.
// QOR_RESTART_CYCLES sets the number of measured restarts.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include <tlhelp32.h>

#include "include/wintab.h"
#include "tests/integration/context_processes.h"
#include "tests/support/client_requests.h"
#include "tests/support/scratch.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

constexpr unsigned kMeasuredRestarts = 15;
// Private memory that may be committed once between the two counts without being a leak,
// whatever the number of restarts: the heap grows by whole segments (64 KiB under Wine).
constexpr long long kPrivateSlack = 128 * 1024;

constexpr const char* kNoAnswer = "0 -";
const std::string kContextsOpen = "info " + std::to_string(WTI_STATUS) + " " + std::to_string(STA_CONTEXTS);
const std::string kDevices = "info " + std::to_string(WTI_INTERFACE) + " " + std::to_string(IFC_NDEVICES);
const std::string kTimeoutLine = "Shared memory timeout failure (delete)\r\n";
const std::string kClosedReadLine = "Shared memory read failure\r\n";
const std::string kServiceEndedLine = "Shared memory service ended";

// context_client's base record: every item of the built-in pen but Z, as this application lays
// it out: the handle as wide as a pointer (two 32-bit words in a 64-bit process, where the record
// is padded to 8 bytes), then nine 32-bit words.
constexpr std::uint32_t kFullLayout = 0x05FF;
constexpr std::size_t kHandleWords = sizeof(void*) / 4;
constexpr unsigned kFullPacketSize = sizeof(void*) == 8 ? 48 : 40;
constexpr std::uint32_t kPositionOnly = PK_X | PK_Y;

// A reading in the middle of the built-in tablet, and where its items sit in a packet of the
// full layout (context, status, time, changed, serial, cursor, buttons, x, y, pressure).
constexpr const char* kPen = "pen tablet=0 cursor=1 x=5000 y=7000 pressure=1200";
constexpr std::size_t kContextWord = 0, kSerialWord = kHandleWords + 3, kXWord = kHandleWords + 6,
                      kPressureWord = kHandleWords + 8;
constexpr std::uint32_t kPenX = 5000, kPenPressure = 1200;

unsigned MeasuredRestarts()
{
    const char* text = std::getenv("QOR_RESTART_CYCLES");
    const unsigned restarts = text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 0;
    return restarts ? restarts : kMeasuredRestarts;
}

std::string Le32Hex(std::uint32_t value) { return Hex(&value, sizeof value); }

std::string Handle(unsigned context) { return std::to_string(context); }

// "RESULT HEX" as context_client answers a packet read.
struct PacketReply {
    int result = 0;
    std::vector<unsigned char> bytes;

    std::uint32_t Word(std::size_t index) const
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4 && index * 4 + i < bytes.size(); ++i)
            value |= static_cast<std::uint32_t>(bytes[index * 4 + i]) << (8 * i);
        return value;
    }
};

PacketReply ParsePacket(const std::string& reply)
{
    std::istringstream words(reply);
    PacketReply parsed;
    std::string hex;
    words >> parsed.result >> hex;
    parsed.bytes = FromHex(hex == "-" ? "" : hex);
    return parsed;
}

// The one packet kPen gives a fresh context of the full layout.
void ExpectPenPacket(const PacketReply& packet, unsigned context)
{
    ASSERT_EQ(packet.result, 1);
    ASSERT_EQ(packet.bytes.size(), kFullPacketSize);
    EXPECT_EQ(packet.Word(kContextWord), context);
    if (kHandleWords == 2) {
        EXPECT_EQ(packet.Word(kContextWord + 1), 0u) << "the handle zero-extended";
    }
    EXPECT_EQ(packet.Word(kSerialWord), 1u);
    EXPECT_EQ(packet.Word(kXWord), kPenX);
    EXPECT_EQ(packet.Word(kPressureWord), kPenPressure);
}

size_t Count(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

struct Counts {
    std::string handleKinds;
    long long handles = 0;
    long long threads = 0;
    long long privateBytes = 0;
    long long mappedBytes = 0;
};

Counts ReadCounts(ContextClient& client)
{
    std::istringstream words(client.Command("counts"));
    Counts counts;
    words >> counts.handles >> counts.threads >> counts.privateBytes >> counts.mappedBytes;
    counts.handleKinds = client.Command("handle-kinds");
    return counts;
}

struct RestartKind {
    const char* name;
    bool kill;
    bool callWhileDown;   // the application calls while no service runs
    bool callAfterStart;  // and as soon as the new service is up, racing the library's own watch
};

// One round of restarts, repeated: each way the service may go, with the application calling
// in the gap, at once when the new service is up, or not at all (the library reopens its
// contexts on its own).
constexpr RestartKind kRound[] = {
    {"ended, calls while down", false, true, false},
    {"ended, first call after the start", false, false, true},
    {"killed, calls while down", true, true, false},
    {"ended again, no call", false, false, false},
    {"killed, first call after the start", true, false, true},
    {"killed, no call", true, false, false},
};

// Before the first count, one of each kind: whatever the process makes once, at the first time
// a kind's path runs, is made then.
constexpr unsigned kWarmUpRestarts = std::size(kRound);

// How long the application waited, per kind: for its calls while no service ran, and from the
// new service's ready state to the first packet through the context opened before.
struct Timing {
    unsigned restarts = 0;
    ULONGLONG whileDown = 0;
    ULONGLONG toPacket = 0;
};

// The library's trace, on before any client loads the library (which reads the settings at
// load), into a file: under the debug API Wine now and then leaves the handle of a debug event
// behind in the client, which the handle count below would take for the library's.
class TraceFile {
public:
    TraceFile() { m_settings.String(L"TraceFileName", m_base).Dword(L"TraceToDebugOut", 1); }

    // The lines of the client with process id `pid` since the last take, each with its line end.
    std::vector<std::string> TakeLines(const std::string& pid)
    {
        const std::string file = ReadWholeFile(m_base + std::wstring(pid.begin(), pid.end()) + L".txt");
        std::vector<std::string> lines;
        for (std::size_t at = m_read; at < file.size();) {
            std::size_t end = file.find('\n', at);
            if (end == std::string::npos)
                break;  // a line still being written
            std::string line = file.substr(at, end - at);
            at = m_read = end + 1;
            while (!line.empty() && line.back() == '\r')
                line.pop_back();
            // After the time and the process and thread ids.
            const std::size_t text = line.find(" -- ", line.find(" -- ") + 4);
            lines.push_back((text == std::string::npos ? line : line.substr(text + 4)) + "\r\n");
        }
        return lines;
    }

private:
    ScratchDirectory m_scratch;
    std::wstring m_base = m_scratch.Path(L"trace");
    ScopedSettings m_settings;
    std::size_t m_read = 0;
};

class Restart : public ::testing::Test {
protected:
    // The application's context on the service now running: open, told so, and holding the one
    // packet of a reading.
    void OpenAndReadAPacket()
    {
        m_client.Command("messages");
        m_context = m_client.Open("");
        ASSERT_NE(m_context, 0u);
        m_client.Await(WT_CTXOPEN);
        EXPECT_EQ(m_client.Command(kContextsOpen), "4 " + Le32Hex(1));
        ASSERT_EQ(m_sim->Command(kPen), "ok");
        m_client.Await(WT_PACKET);
        ExpectPenPacket(ParsePacket(m_client.Command("packet " + Handle(m_context) + " 1 " +
                                                     std::to_string(kFullPacketSize))),
                        m_context);
    }

    // WTInfoA, until it answers: a connect whose 100 ms wait for the service's ready signal was
    // missed on a loaded machine fails that one call, as does the one request that finds a
    // killed service's channel silent.
    static std::string FirstAnswer(ContextClient& client, const std::string& request)
    {
        std::string reply;
        for (int attempt = 0; attempt < 5; ++attempt) {
            reply = client.Command(request);
            if (reply != kNoAnswer)
                break;
        }
        return reply;
    }

    // Ended (the service closed its channel) or killed (its process is gone), the library sees it
    // at once and brings the context over to the new service on its own, or with the
    // application's first call if that comes first.
    void RunRestart(const RestartKind& kind, Timing& timing)
    {
        SCOPED_TRACE(kind.name);
        m_trace.TakeLines(m_pid);
        const std::string context = Handle(m_context);
        const std::string readOld = "packets " + context + " 1 " + std::to_string(kFullPacketSize);
        if (kind.kill)
            m_sim->Kill();
        else
            ASSERT_EQ(m_sim->End(), 0u);
        m_sim.reset();

        const ULONGLONG down = GetTickCount64();
        if (kind.callWhileDown) {
            EXPECT_EQ(m_client.Command(kDevices), kNoAnswer);
            EXPECT_EQ(m_client.Command(readOld), kNoAnswer);
        }
        timing.whileDown += GetTickCount64() - down;

        m_client.Command("messages");
        m_sim.emplace();
        const ULONGLONG ready = GetTickCount64();
        if (kind.callAfterStart) {
            EXPECT_EQ(FirstAnswer(m_client, kDevices), "4 " + Le32Hex(1));
            EXPECT_EQ(m_client.Command(readOld), kNoAnswer) << "the new context's queue is empty";
        }
        // Less than the wait for tablet-sim's answer, so that a context that never comes back
        // shows what the library did instead.
        if (m_sim->Command("wait-context 15000 " + m_pid).rfind("ok 0x", 0) != 0) {
            std::string trace;
            for (const std::string& line : m_trace.TakeLines(m_pid))
                trace += line;
            FAIL() << "the context is not open and enabled on the new service; the library's trace:\n" << trace;
        }
        ASSERT_EQ(m_sim->Command(kPen), "ok");
        m_client.Await(WT_PACKET);
        timing.toPacket += GetTickCount64() - ready;
        ++timing.restarts;
        const std::vector<Message> messages = ParseMessages(m_client.Command("messages"));
        EXPECT_TRUE(Only(messages, WT_INFOCHANGE).empty()) << "the same tablets as before";
        const std::vector<Message> packets = Only(messages, WT_PACKET);
        ASSERT_FALSE(packets.empty());
        EXPECT_EQ(static_cast<unsigned>(packets.front().lparam), m_context) << "WT_PACKET names the handle it had";
        EXPECT_EQ(packets.front().wparam, 1u);
        ExpectPenPacket(ParsePacket(m_client.Command("packet " + context + " 1 " + std::to_string(kFullPacketSize))),
                        m_context);
        EXPECT_EQ(m_client.Command(kContextsOpen), "4 " + Le32Hex(1)) << "one context, not two";

        // No request waits out its answer timeout: a killed service is seen gone, a service that
        // ended closed its channel, which the next request sees before it goes.
        const auto lines = m_trace.TakeLines(m_pid);
        if (kind.kill) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.rfind(kServiceEndedLine, 0) == 0; }))
                << "the library saw the service's process end";
        }
        EXPECT_EQ(Count(lines, kTimeoutLine), 0u);
        EXPECT_EQ(Count(lines, kClosedReadLine), 0u) << "no request went over the closed channel";
    }

    void RunRestarts(unsigned count, std::map<std::string, Timing>& timings)
    {
        for (unsigned i = 0; i < count && !HasFatalFailure(); ++i) {
            const RestartKind& kind = kRound[i % std::size(kRound)];
            RunRestart(kind, timings[kind.name]);
        }
    }

    TraceFile m_trace;
    std::optional<TabletSim> m_sim{std::in_place};
    ContextClient m_client{false};
    const std::string m_pid = m_client.Command("pid");
    unsigned m_context = 0;
};

// Every thread of a process held still for the object's life: a library that would reconnect
// on its own waits, so that another process reconnects first.
class SuspendedProcess {
public:
    explicit SuspendedProcess(DWORD process) : m_process(process) { ForEachThread(SuspendThread); }
    ~SuspendedProcess() { ForEachThread(ResumeThread); }
    SuspendedProcess(const SuspendedProcess&) = delete;
    SuspendedProcess& operator=(const SuspendedProcess&) = delete;

private:
    void ForEachThread(DWORD(WINAPI* step)(HANDLE)) const
    {
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
        THREADENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
            if (entry.th32OwnerProcessID != m_process)
                continue;
            if (const HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
                step(thread);
                CloseHandle(thread);
            }
        }
        CloseHandle(snapshot);
    }
    DWORD m_process;
};

// The one packet of a reading, through the handle the application holds, in its message and its
// record.
void ExpectPacketThrough(ContextClient& client, unsigned context)
{
    client.Await(WT_PACKET);
    const std::vector<Message> packets = Only(ParseMessages(client.Command("messages")), WT_PACKET);
    ASSERT_FALSE(packets.empty());
    EXPECT_EQ(static_cast<unsigned>(packets.front().lparam), context);
    ExpectPenPacket(ParsePacket(client.Command("packet " + Handle(context) + " 1 " + std::to_string(kFullPacketSize))),
                    context);
}

// Two applications whose contexts come back in the other order: the second application's
// context takes, on the new service, the handle the first one's had, and each application goes
// on through the handle it holds, the new service's handle hidden from it in both directions.
TEST_F(Restart, HandlesThatChangePlacesOnTheNewServiceStayTheApplicationsOwn)
{
    OpenAndReadAPacket();
    ContextClient second;
    second.Command("messages");
    const unsigned secondContext = second.Open("");
    ASSERT_NE(secondContext, 0u);
    ASSERT_NE(secondContext, m_context);
    const std::string firstPid = m_client.Command("pid");
    const std::string secondPid = second.Command("pid");
    char firstService[16];
    std::snprintf(firstService, sizeof firstService, "0x%04X", m_context);
    char secondService[16];
    std::snprintf(secondService, sizeof secondService, "0x%04X", secondContext);

    ASSERT_EQ(m_sim->End(), 0u);
    m_sim.reset();
    m_client.Command("messages");
    second.Command("messages");
    {
        SuspendedProcess first(static_cast<DWORD>(std::stoul(firstPid)));
        m_sim.emplace();
        EXPECT_EQ(m_sim->Command("wait-context 20000 " + secondPid), "ok " + std::string(firstService) + " " + secondPid)
            << "the second application's context has the first one's handle";
        ASSERT_EQ(m_sim->Command(kPen), "ok");
        ExpectPacketThrough(second, secondContext);
        EXPECT_EQ(second.Command("enable " + Handle(secondContext) + " 1"), "1");
    }
    EXPECT_EQ(m_sim->Command("wait-context 20000 " + firstPid), "ok " + std::string(secondService) + " " + firstPid)
        << "the first application's context has the second one's handle";
    ASSERT_EQ(m_sim->Command(kPen), "ok");
    ExpectPacketThrough(m_client, m_context);
    EXPECT_EQ(m_client.Command("close " + Handle(m_context)), "1");
    EXPECT_EQ(second.Command(kContextsOpen), "4 " + Le32Hex(1)) << "the first application closed its own context";
}

// A new service with other tablets than the old: the context comes back, and its owner hears
// once that the tablets changed.
TEST_F(Restart, AnOwnerHearsWhenTheNewServiceHasOtherTablets)
{
    OpenAndReadAPacket();
    ASSERT_EQ(m_sim->End(), 0u);
    m_sim.reset();
    m_client.Command("messages");
    // two-tablets.ini with its tablet 3 as tablet 0: another tablet 0, beside tablet 7.
    ScratchDirectory scratch;
    const std::wstring config = scratch.Path(L"tablets-0-and-7.ini");
    std::string text = ReadWholeFile(ServiceDirectory() + L"\\configs\\two-tablets.ini");
    for (const std::string section : {"[tablet ", "[transducer ", "[control "})
        for (std::size_t at = text.find(section + "3"); at != std::string::npos; at = text.find(section + "3", at))
            text[at + section.size()] = '0';
    FILE* file = _wfopen(config.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    m_sim.emplace(L"--config \"" + config + L"\"");

    m_client.Await(WT_INFOCHANGE);
    ASSERT_EQ(m_sim->Command("wait-context 15000 " + m_pid).rfind("ok 0x", 0), 0u);
    const std::vector<Message> messages = ParseMessages(m_client.Command("messages"));
    const std::vector<Message> changes = Only(messages, WT_INFOCHANGE);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.front().wparam, 0u);
    EXPECT_EQ(static_cast<unsigned long>(changes.front().lparam), static_cast<unsigned long>(MAKELPARAM(WTI_DEVICES, 0)));
    EXPECT_TRUE(Only(messages, WT_CTXCLOSE).empty());
    EXPECT_EQ(m_client.Command(kContextsOpen), "4 " + Le32Hex(1));
}

// A new service without the tablet the context was opened on refuses to open it again: the
// context is closed, and its owner hears so under the handle it holds.
TEST_F(Restart, AContextTheNewServiceRefusesIsClosedAndItsOwnerTold)
{
    OpenAndReadAPacket();
    ASSERT_EQ(m_sim->End(), 0u);
    m_sim.reset();
    m_client.Command("messages");
    m_sim.emplace(L"--config \"" + ServiceDirectory() + L"\\configs\\two-tablets.ini\"");  // tablets 3 and 7
    m_client.Await(WT_CTXCLOSE);
    const std::vector<Message> closed = Only(ParseMessages(m_client.Command("messages")), WT_CTXCLOSE);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(static_cast<unsigned>(closed.front().wparam), m_context);
    EXPECT_EQ(m_client.Command(kContextsOpen), "4 " + Le32Hex(0)) << "nothing open on the new service";
}

TEST_F(Restart, TheApplicationKeepsWorkingThroughEveryKindOfRestartAndHoldsNoMore)
{
    OpenAndReadAPacket();
    std::map<std::string, Timing> timings;
    RunRestarts(kWarmUpRestarts, timings);
    ASSERT_FALSE(HasFailure());
    const Counts before = ReadCounts(m_client);
    const unsigned restarts = MeasuredRestarts();
    RunRestarts(restarts, timings);
    const Counts after = ReadCounts(m_client);

    std::printf("%u restarts: handles %lld -> %lld, threads %lld -> %lld, private %lld -> %lld bytes, mapped views "
                "%lld -> %lld bytes\n",
                restarts, before.handles, after.handles, before.threads, after.threads, before.privateBytes,
                after.privateBytes, before.mappedBytes, after.mappedBytes);
    for (const auto& [name, timing] : timings)
        std::printf("%s: %u restarts, %llu ms per restart while down, %llu ms from ready to the first packet\n",
                    name.c_str(), timing.restarts, timing.whileDown / timing.restarts, timing.toPacket / timing.restarts);
    ASSERT_GT(before.handles, 0) << "the handle table could not be read";
    EXPECT_EQ(after.handles, before.handles) << "before: " << before.handleKinds << "\nafter: " << after.handleKinds;
    EXPECT_EQ(after.threads, before.threads);
    EXPECT_LE(after.privateBytes - before.privateBytes, kPrivateSlack);
    EXPECT_EQ(after.mappedBytes, before.mappedBytes) << "each channel's views are unmapped with it";
}

// A context of another application, whose layout no one in this process gave, is never read into
// this one's buffer: not on the service it was opened on, nor on a new service that hands out the
// same handle for a context of a wider layout. Its owner reads it as ever.
TEST_F(Restart, AContextOfAnotherApplicationIsNeverReadByThisOne)
{
    ContextClient owner;
    ASSERT_EQ(FirstAnswer(m_client, kDevices), "4 " + Le32Hex(1));
    const unsigned first = owner.Open("pktdata=" + std::to_string(kPositionOnly) +
                                      " movemask=" + std::to_string(kPositionOnly));
    ASSERT_NE(first, 0u);
    ASSERT_EQ(m_sim->Command(kPen), "ok");
    owner.Await(WT_PACKET);
    EXPECT_EQ(m_client.Command("packets " + Handle(first) + " 1 8"), kNoAnswer);
    // Closed, it is not brought over to the new service, which may then hand out its handle.
    ASSERT_EQ(owner.Command("close " + Handle(first)), "1");

    ASSERT_EQ(m_sim->End(), 0u);
    m_sim.emplace();
    ASSERT_EQ(FirstAnswer(owner, kDevices), "4 " + Le32Hex(1));
    ASSERT_EQ(FirstAnswer(m_client, kDevices), "4 " + Le32Hex(1));
    const unsigned second = owner.Open("pktdata=" + std::to_string(kFullLayout));
    ASSERT_EQ(second, first) << "the new service's first context takes the same handle";
    ASSERT_EQ(m_sim->Command(kPen), "ok");
    owner.Await(WT_PACKET);
    EXPECT_EQ(m_client.Command("packets " + Handle(second) + " 1 " + std::to_string(kFullPacketSize)), kNoAnswer);
    ExpectPenPacket(ParsePacket(owner.Command("packets " + Handle(second) + " 1 " + std::to_string(kFullPacketSize))),
                    second);
}

}  // namespace
}  // namespace qor::test
