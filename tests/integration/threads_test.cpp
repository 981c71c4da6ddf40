// Many application threads calling the library at once, in a client process against
// tablet-sim.exe while it plays a stroke across every thread's context and sends notifications to
// every thread's window: every answer is right, every thread ends, and every line of the trace
// file is whole. QOR_THREAD_CALLS sets the calls in all (default 6,400, 100 on each thread).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "tests/integration/link_processes.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

constexpr int kThreads = 64;
constexpr int kDefaultCalls = kThreads * 100;
constexpr int kNotesPerBurst = 2;  // to each thread's window, before and after the stroke
constexpr DWORD kStepMs = 60000;

int ThreadCalls()
{
    const char* text = std::getenv("QOR_THREAD_CALLS");
    const int calls = text ? std::atoi(text) : kDefaultCalls;
    return std::max(calls, kThreads) / kThreads;
}

// A command that has to be answered in time; the watchdog's message names it.
template <class Process>
std::string Step(Process& process, const std::string& line, DWORD timeout = kStepMs)
{
    try {
        if constexpr (std::is_same_v<Process, TabletSim>)
            return process.Command(line);
        else
            return process.Command(line, timeout);
    } catch (const std::exception& error) {
        throw std::runtime_error("no answer to \"" + line + "\" in time: " + std::string(error.what()));
    }
}

std::map<std::string, std::string> Fields(const std::string& reply)
{
    std::map<std::string, std::string> fields;
    std::istringstream words(reply);
    for (std::string word; words >> word;) {
        const auto equals = word.find('=');
        if (equals != std::string::npos)
            fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return fields;
}

// The lines this run writes, as the trace file holds them (each "\n" as "\r\n"): the call-result
// line of each standard call (its thread named in it), the size mismatch of each OrvEventEx
// (written outside the API lock), and the diagnostic lines of the connection and of each
// thread's queue size.
const std::regex kCallResult(R"(\(Kestrel_Slate\)(WTInfo|WTOpen|WTClose|WTPacketsGet|WTPacket) )"
                             R"(result_I\((-?\d+),0x([0-9A-F]+)\) threadID_I\((\d+)\), 0x[0-9a-f]+, 0x[0-9a-f]+\r\n)");
const std::regex kDiagnostic(R"((NewSemaphore: \d+ \[[0-9A-Fa-fx]+\]|Sending trace to file [^\r\n]+|)"
                             R"(Opened shared memory client \d+|_WTQueueSizeSet - EParameterIDRange,Set Success \(\d+\)|)"
                             R"(Get not correct size\. req 2, got 1|Wintab \d+\.\d+\.\d+\.\d+  Driver \d+\.\d+\.\d+\.\d+)\r\r\n)");
const std::regex kPrefix(R"((\d\d):(\d\d):(\d\d)\.(\d\d\d) -- (\d{5,})/(\d{5,}) -- )");

struct TraceFigures {
    int callResults = 0;
    int vendorLines = 0;
    std::set<unsigned long> threads;
};

// Every line behind its prefix must be one whole line of a known shape: two lines written at
// once would leave one cut short and the other inside it.
TraceFigures CheckTraceFile(const std::string& file, DWORD pid)
{
    TraceFigures figures;
    const auto end = std::sregex_iterator();
    auto match = std::sregex_iterator(file.begin(), file.end(), kPrefix);
    EXPECT_TRUE(match != end && match->position() == 0) << "the file starts with a prefix";
    int reported = 0;
    for (; match != end; ++match) {
        const auto next = std::next(match);
        const size_t begin = match->position() + match->length();
        const std::string text = file.substr(begin, (next == end ? file.size() : next->position()) - begin);
        const unsigned long thread = std::stoul((*match)[6]);
        EXPECT_EQ(std::stoul((*match)[5]), pid) << text;
        std::smatch call;
        if (std::regex_match(text, call, kCallResult)) {
            ++figures.callResults;
            figures.threads.insert(thread);
            EXPECT_EQ(std::stoul(call[4]), thread) << "the line names the thread that wrote it: " << text;
            EXPECT_EQ(static_cast<unsigned long>(std::stol(call[2])), std::stoul(call[3], nullptr, 16)) << text;
        } else if (std::regex_match(text, kDiagnostic)) {
            figures.vendorLines += text.rfind("Get not correct size", 0) == 0 ? 1 : 0;
        } else if (reported++ < 10) {
            ADD_FAILURE() << "not one whole line of the library's: \"" << text << "\"";
        }
    }
    return figures;
}

TEST(ThreadsAtScale, EveryAnswerIsRightNoThreadHangsAndEveryTraceLineIsWhole)
{
    ScratchDirectory scratch;
    const std::wstring traceBase = scratch.Path(L"threads");
    ScopedSettings settings;
    settings.Dword(L"TraceToDebugOut", 1).String(L"TraceFileName", traceBase).Dword(L"SendDebugReport", 1);
    const std::wstring stroke = scratch.Path(L"across.txt");
    // From the first thread's strip to the last one's, at the built-in tablet's 200 readings a second.
    std::ofstream(Narrow(stroke)) << "0    tablet=0 cursor=1 x=100 y=14000 pressure=500\n"
                                     "2000 x=44600 y=14000 pressure=500\n"
                                     "2010 out\n";
    const int callsEach = ThreadCalls();

    TabletSim sim;
    ChildProcess client(L"\"" + SiblingProgram(L"threads_client.exe") + L"\"", false);
    ASSERT_EQ(Step(client, "load"), "ok");
    // The set-up's answers, which every thread must get again.
    EXPECT_EQ(Step(client, "expected"), "specversion=0401 name=Orvela Qor Pen Tablet M version=070501052B000000 "
                                        "status=1 01");
    std::istringstream opened(Step(client, "open " + std::to_string(kThreads)));
    std::string ok;
    opened >> ok;
    ASSERT_EQ(ok, "ok") << opened.str();
    std::vector<std::string> windows;
    for (std::string window; opened >> window;)
        windows.push_back(window);
    ASSERT_EQ(windows.size(), static_cast<size_t>(kThreads));

    const std::string pid = std::to_string(client.Id());
    const auto notifyEveryThread = [&](int burst) {
        for (int note = 0; note < kNotesPerBurst; ++note)
            for (int n = 0; n < kThreads; ++n)
                ASSERT_EQ(Step(sim, "notify " + pid + " " + windows[n] + " 32768 " + std::to_string(n) + " " +
                                        std::to_string(burst * kNotesPerBurst + note)),
                          "ok");
    };
    ASSERT_EQ(Step(client, "calls " + std::to_string(callsEach)), "started");
    notifyEveryThread(0);
    const std::string played = Step(sim, "play " + Narrow(stroke));
    EXPECT_EQ(played.rfind("ok ", 0), 0u) << played;
    notifyEveryThread(1);
    // Each call may wait behind every other thread's: a millisecond for each call is ample.
    const DWORD finishMs = kStepMs + static_cast<DWORD>(callsEach * kThreads);
    const auto result = Fields(Step(client, "finish " + std::to_string(2 * kNotesPerBurst), finishMs));
    EXPECT_EQ(result.at("calls"), std::to_string(callsEach * kThreads));
    EXPECT_EQ(result.at("wrong"), "0") << result.at("first");
    EXPECT_EQ(result.at("silent"), "0") << "threads whose context got no packet of the stroke";
    client.CloseInput();
    ASSERT_EQ(client.WaitForExit(kStepMs), 0u);

    const TraceFigures trace = CheckTraceFile(ReadWholeFile(traceBase + std::to_wstring(client.Id()) + L".txt"),
                                              client.Id());
    EXPECT_GE(trace.callResults, callsEach * kThreads / 5) << "a call-result line for each WTInfoA at least";
    // Every fifth call of each thread is the OrvEventEx, and "expected" made one more.
    EXPECT_EQ(trace.vendorLines, (callsEach + 1) / 5 * kThreads + 1) << "one size mismatch for each OrvEventEx";
    EXPECT_GE(trace.threads.size(), static_cast<size_t>(kThreads));
}

}  // namespace
}  // namespace qor::test
