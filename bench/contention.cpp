#include "bench/contention.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "bench/clock.h"
#include "bench/partner.h"
#include "include/wintab.h"
#include "service/tablet_service.h"

namespace qor::bench {
namespace {

using service::UniqueHandle;

// The partner's.
constexpr DWORD kServed = 0;
// Exit codes below are compared by the measuring side only against kServed, so either of these two
// discards the run.
constexpr DWORD kFailed = 2;
constexpr DWORD kFoundService = 3;

// Bounds two waits: for the partner's ready event, and for its exit after the stop event.
constexpr DWORD kStartMs = 10000;
constexpr int kCallsPerThread = 5000;
// The storm: a notification every millisecond or so, five times a fast pen's packet rate, all of
// which the relay thread has to fetch while the callers keep the channel busy.
constexpr int kNotificationsPerBurst = 1;

using WTInfoFunction = UINT(WINAPI*)(UINT, UINT, LPVOID);
using VersionFunction = BOOL(WINAPI*)(int, LPVOID);

// Neither entry point is told a buffer length, so this has to hold the longest answer of every
// kind.
constexpr std::size_t kAnswerBytes = 256;
using AnswerBuffer = std::array<unsigned char, kAnswerBytes>;

// One kind of call, and what it answered when nothing else ran.
struct CallKind {
    std::function<std::uint32_t(AnswerBuffer&)> call;
    // The reference answer, filled in once by CallKinds and only read after that, so the threads
    // can share it without a lock.
    std::uint32_t result = 0;
    AnswerBuffer bytes{};

    // Repeats the call and compares both the return value and the whole buffer. Scratch is zeroed
    // first because bytes also started as zeros: after a 2-byte answer the other 254 bytes must
    // still be 0, so leftovers of the previous call cannot pass or spoil the comparison.
    bool Answers(AnswerBuffer& scratch) const
    {
        scratch.fill(0);
        return call(scratch) == result && scratch == bytes;
    }
};

// What the partner served, counted as it answers: every request, and the Listen requests among
// them, with which the relay thread fetches the notifications.
struct Served {
    // Lives in memory shared by two processes. Volatile makes each read go to that memory, and a
    // new mapping starts zero-filled, so no one has to reset the counts.
    volatile LONG requests;
    volatile LONG listens;
    volatile LONG notified;
};

// Each thread writes to its own one, without a lock; the totals are taken only after the join.
struct ThreadFigures {
    std::vector<std::int64_t> ticks;  // each call's
    int wrong = 0;
};

// Two standard calls of different lengths, which take the API lock and the channel, and a
// vendor call, which takes only the channel.
std::optional<std::vector<CallKind>> CallKinds(HMODULE library)
{
    const auto info = reinterpret_cast<WTInfoFunction>(reinterpret_cast<void*>(GetProcAddress(library, "WTInfoA")));
    const auto version =
        reinterpret_cast<VersionFunction>(reinterpret_cast<void*>(GetProcAddress(library, "OrvelaVersion")));
    if (!info || !version)
        return std::nullopt;
    constexpr int kServiceVersion = 261;
    std::vector<CallKind> kinds(3);
    kinds[0].call = [info](AnswerBuffer& out) { return info(WTI_INTERFACE, IFC_SPECVERSION, out.data()); };
    kinds[1].call = [info](AnswerBuffer& out) { return info(WTI_DEVICES, DVC_NAME, out.data()); };
    kinds[2].call = [version](AnswerBuffer& out) {
        return static_cast<std::uint32_t>(version(kServiceVersion, out.data()));
    };
    // Takes the reference answers on one thread before any caller exists. A return of 0 means
    // there was no answer to compare with, so the whole measurement is given up.
    for (CallKind& kind : kinds) {
        kind.result = kind.call(kind.bytes);
        if (kind.result == 0)
            return std::nullopt;
    }
    return kinds;
}

// One caller thread's work. The offset spreads the kinds: with three kinds, thread 4 starts at 4 %
// 3 = 1 and goes on with 2, 0, 1, so the threads do not all ask the same thing at the same moment.
void CallContinuously(const std::vector<CallKind>& kinds, HANDLE start, int first, ThreadFigures& figures)
{
    // Reserved before the start signal, so that no reallocation falls into the measured span.
    figures.ticks.reserve(kCallsPerThread);
    AnswerBuffer scratch;
    WaitForSingleObject(start, INFINITE);
    for (int n = 0; n < kCallsPerThread; ++n) {
        const CallKind& kind = kinds[static_cast<std::size_t>(first + n) % kinds.size()];
        // The time covers the whole of Answers, so clearing and comparing the 256 bytes count
        // along with the call.
        const std::int64_t before = Now();
        const bool right = kind.Answers(scratch);
        figures.ticks.push_back(Now() - before);
        figures.wrong += right ? 0 : 1;
    }
}

struct Figures {
    double seconds = 0;
    std::vector<std::int64_t> ticks;  // every call's, in no order
    int wrong = 0;
    LONG requests = 0;  // served while the threads called
    LONG listens = 0;
    LONG notified = 0;
};

// Runs the caller threads once and merges their figures. The reference calls come first, so a
// library that does not answer ends it before any thread exists.
std::optional<Figures> MeasureThreads(HMODULE library, const Served& served)
{
    const std::optional<std::vector<CallKind>> kinds = CallKinds(library);
    if (!kinds)
        return std::nullopt;
    // Manual reset: one SetEvent releases every thread, including one that has not reached its
    // wait yet.
    const UniqueHandle start(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!start)
        return std::nullopt;
    // Sized up front because each thread holds a reference to its element, which a reallocation
    // would leave dangling.
    std::vector<ThreadFigures> perThread(kContentionThreads);
    std::vector<std::thread> threads;
    for (int n = 0; n < kContentionThreads; ++n)
        threads.emplace_back(CallContinuously, std::cref(*kinds), start.Get(), n, std::ref(perThread[n]));
    // The storm has run since before the library was loaded, so the counters are not at zero.
    // These baselines are read while the threads still wait for the start.
    const LONG requestsBefore = served.requests, listensBefore = served.listens, notifiedBefore = served.notified;
    const std::int64_t begun = Now();
    SetEvent(start.Get());
    for (std::thread& thread : threads)
        thread.join();
    Figures figures;
    // The span ends when the last thread is joined, so it includes any stretch in which only the
    // slowest threads were still calling.
    figures.seconds = static_cast<double>(Now() - begun) / TicksPerSecond();
    figures.requests = served.requests - requestsBefore;
    figures.listens = served.listens - listensBefore;
    figures.notified = served.notified - notifiedBefore;
    for (const ThreadFigures& thread : perThread) {
        figures.ticks.insert(figures.ticks.end(), thread.ticks.begin(), thread.ticks.end());
        figures.wrong += thread.wrong;
    }
    return figures;
}

// The threads' calls while a storm partner serves the session's named objects.
std::optional<Figures> MeasureWithStorm()
{
    const std::uint32_t self = GetCurrentProcessId();
    const UniqueHandle ready(CreateEventA(nullptr, TRUE, FALSE, SharedObjectName(self, "storm-ready").c_str()));
    const UniqueHandle stop(CreateEventA(nullptr, TRUE, FALSE, SharedObjectName(self, "storm-stop").c_str()));
    const UniqueHandle mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Served),
                                                  SharedObjectName(self, "storm-served").c_str()));
    if (!ready || !stop || !mapping)
        return std::nullopt;
    const auto* served = static_cast<const Served*>(MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, sizeof(Served)));
    if (!served)
        return std::nullopt;
    const std::unique_ptr<const Served, decltype(&UnmapViewOfFile)> view(served, &UnmapViewOfFile);
    const Partner partner = Partner::Start(kStormRole, PartnerProgram::ServiceSide);
    if (!partner)
        return std::nullopt;
    const HANDLE started[] = {ready.Get(), partner.Process()};
    if (WaitForMultipleObjects(2, started, FALSE, kStartMs) != WAIT_OBJECT_0)
        return std::nullopt;
    const HMODULE library = LoadLibraryW(L"Qor_Tablet.dll");
    std::optional<Figures> figures;
    if (library) {
        figures = MeasureThreads(library, *served);
        FreeLibrary(library);
    }
    SetEvent(stop.Get());
    if (partner.ExitCode(kStartMs) != kServed)
        return std::nullopt;
    return figures;
}

// At 10,000,000 ticks per second, 25,000 ticks make 25,000 * 1000 / 10,000,000 = 2.5 ms.
double Milliseconds(std::int64_t ticks) { return static_cast<double>(ticks) * 1000.0 / TicksPerSecond(); }

}  // namespace

// Sorts the merged times and reads the spread by index. With 16 * 5000 = 80,000 calls the median
// is at 40,000 and the 99.9th percentile at 79,920, which leaves 79 calls behind it.
std::optional<double> MeasureSlowestCallMs()
{
    std::printf("\n%d threads calling Qor_Tablet.dll at once (WTInfoA of IFC_SPECVERSION and DVC_NAME, OrvelaVersion "
                "of the service), %d calls each, while the service sends a storm of notifications:\n",
                kContentionThreads, kCallsPerThread);
    std::optional<Figures> figures = MeasureWithStorm();
    if (!figures) {
        std::printf("could not be set up\n");
        return std::nullopt;
    }
    std::vector<std::int64_t>& ticks = figures->ticks;
    std::sort(ticks.begin(), ticks.end());
    const double slowestMs = Milliseconds(ticks.back());
    const double rate = static_cast<double>(ticks.size()) / figures->seconds;
    std::printf("%zu calls in %.2f s: %.0f calls/s, %d wrong answers; the service answered %.0f requests/s, "
                "%.0f of them Listen (notifications fetched, of %.0f/s sent)\n",
                ticks.size(), figures->seconds, rate, figures->wrong, figures->requests / figures->seconds,
                figures->listens / figures->seconds, figures->notified / figures->seconds);
    std::printf("single call: median %.3f ms, 99.9th percentile %.2f ms, slowest %.2f ms\n",
                Milliseconds(ticks[ticks.size() / 2]), Milliseconds(ticks[ticks.size() * 999 / 1000]), slowestMs);
    // Checked after printing, so the figures are still shown, but a run with a wrong answer yields
    // no result.
    if (figures->wrong != 0)
        return std::nullopt;
    return slowestMs;
}

// Hosts the service, reports ready and notifies the parent until told to stop. The return value
// becomes the exit code MeasureWithStorm checks.
int RunStormPartner(std::uint32_t parentPid)
{
    const auto name = [parentPid](const char* object) { return SharedObjectName(parentPid, object); };
    const UniqueHandle parent = OpenParent(parentPid);
    // Each handle asks only for what it is used for: setting this event, and waiting on the next.
    const UniqueHandle ready(OpenEventA(EVENT_MODIFY_STATE, FALSE, name("storm-ready").c_str()));
    const UniqueHandle stop(OpenEventA(SYNCHRONIZE, FALSE, name("storm-stop").c_str()));
    const UniqueHandle mapping(OpenFileMappingA(FILE_MAP_WRITE, FALSE, name("storm-served").c_str()));
    if (!parent || !ready || !stop || !mapping)
        return kFailed;
    auto* served = static_cast<Served*>(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, sizeof(Served)));
    if (!served)
        return kFailed;
    // Declared before the service and therefore destroyed after it, because the log sink below
    // keeps the raw pointer into this view.
    const std::unique_ptr<Served, decltype(&UnmapViewOfFile)> view(served, &UnmapViewOfFile);
    service::TabletService service;
    // Installed before Start, so that the first request is counted too.
    service.Log().SetLineSink([served](const std::string& line) {
        InterlockedIncrement(&served->requests);
        if (line.find(" cmd=Listen ") != std::string::npos)
            InterlockedIncrement(&served->listens);
    });
    switch (service.Start()) {
    case service::StartResult::Started:
        break;
    case service::StartResult::AlreadyRunning:
        return kFoundService;
    case service::StartResult::Failed:
        return kFailed;
    }
    // Only now can the parent's calls find a running service, so this must not move above Start.
    SetEvent(ready.Get());
    // No window: the relay thread fetches each one and has nothing to post.
    const service::WindowMessage message{0, WM_USER, 1, 2};
    const HANDLE waits[] = {stop.Get(), parent.Get()};
    // The 1 ms timeout paces the storm: each timeout sends one burst, while the stop event or the
    // parent's end leaves the loop. A failed wait leaves it as well.
    while (WaitForMultipleObjects(2, waits, FALSE, 1) == WAIT_TIMEOUT) {
        for (int n = 0; n < kNotificationsPerBurst; ++n)
            if (service.Notify(parentPid, message))
                InterlockedIncrement(&served->notified);
    }
    return kServed;
}

}  // namespace qor::bench
