// An application that loads and frees Qor_Tablet.dll over and over, one command per line of its
// standard input, and reports what its process holds (handles, TLS slots, committed memory), so
// that a test can see a leak or a hang in unload. A watchdog names the step that hangs.
#include <windows.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/client_requests.h"
#include "tests/support/process_counts.h"

namespace {

constexpr const wchar_t* kLibrary = L"Qor_Tablet.dll";
// A step this slow is a hang, not a slow machine.
constexpr ULONGLONG kHangAfter = 60000;
// How long a library whose channel the service closed may stay loaded.
constexpr DWORD kUnloadBound = 5000;

std::atomic<const char*> g_step{nullptr};
std::atomic<unsigned> g_cycle{0};
std::atomic<ULONGLONG> g_stepStart{0};

class Step {
public:
    Step(const char* name, unsigned cycle)
    {
        g_cycle = cycle;
        g_stepStart = GetTickCount64();
        g_step = name;
    }
    ~Step() { g_step = nullptr; }
};

DWORD WINAPI Watchdog(LPVOID)
{
    for (;;) {
        Sleep(1000);
        const char* step = g_step;
        if (step && GetTickCount64() - g_stepStart > kHangAfter) {
            std::printf("hung: %s in cycle %u\n", step, g_cycle.load());
            std::fflush(stdout);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
}

bool Loaded() { return GetModuleHandleW(kLibrary) != nullptr; }

// One call that needs the channel: the vendor raw-packet export with no buffer answers the size
// of the channel's data area. A connect whose 100 ms wait for the service's ready signal was
// missed (a loaded machine) fails that call, and the next call tries again, as the library
// promises.
bool CallThrough(HMODULE library)
{
    using RawPacket = UINT(WINAPI*)(LPVOID, UINT);
    const auto raw = reinterpret_cast<RawPacket>(reinterpret_cast<void*>(GetProcAddress(library, "OrvEventPacket")));
    for (int attempt = 0; raw && attempt < 5; ++attempt) {
        if (raw(nullptr, 0) != 0)
            return true;
    }
    return false;
}

std::string Failure(unsigned cycle, const std::string& what)
{
    return "error cycle " + std::to_string(cycle) + ": " + what;
}

// Load, optionally one call, free; `staysLoaded` says whether the relay thread keeps the library.
std::string Cycles(unsigned count, bool call, bool staysLoaded)
{
    for (unsigned cycle = 0; cycle < count; ++cycle) {
        HMODULE library = nullptr;
        {
            Step step("LoadLibrary", cycle);
            library = LoadLibraryW(kLibrary);
        }
        if (!library)
            return Failure(cycle, "LoadLibrary failed with " + std::to_string(GetLastError()));
        if (call && !CallThrough(library))
            return Failure(cycle, "the call got no channel");
        {
            Step step("FreeLibrary", cycle);
            FreeLibrary(library);
        }
        if (Loaded() != staysLoaded)
            return Failure(cycle, staysLoaded ? "unloaded while its relay thread runs" : "still loaded");
    }
    return "ok";
}

// Waits for the library to go once the service has closed its channel: its relay thread ends
// and drops the last reference. Nothing signals an unload, so this looks again every
// millisecond, up to a bound far above the time it takes.
bool UnloadedWithinBound()
{
    const ULONGLONG start = GetTickCount64();
    while (Loaded()) {
        if (GetTickCount64() - start > kUnloadBound)
            return false;
        Sleep(1);
    }
    return true;
}

// The relay thread unloads the library on its way out and ends a moment later; until it has
// ended, its stack is still committed, and counts taken then would see that as growth. A cycle
// therefore ends when the threads its call started have ended.
std::vector<HANDLE> ThreadsStartedSince(const std::set<unsigned long>& before)
{
    std::vector<HANDLE> started;
    for (const unsigned long id : qor::test::OwnThreadIds()) {
        if (before.count(id) == 0) {
            if (HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id))
                started.push_back(thread);
        }
    }
    return started;
}

bool EndedWithinBound(std::vector<HANDLE>& threads)
{
    const DWORD count = static_cast<DWORD>(threads.size());
    const bool ended =
        count == 0 || WaitForMultipleObjects(count, threads.data(), TRUE, kUnloadBound) < WAIT_OBJECT_0 + count;
    for (HANDLE thread : threads)
        CloseHandle(thread);
    threads.clear();
    return ended;
}

HMODULE g_opened = nullptr;
unsigned g_openCycle = 0;
std::vector<HANDLE> g_openedThreads;

std::string Run(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    unsigned count = 0;
    in >> verb >> count;
    if (verb == "pid")
        return std::to_string(GetCurrentProcessId());
    if (verb == "counts") {
        char text[96];
        std::snprintf(text, sizeof text, "%lu %lu %" PRIu64, qor::test::OwnHandleCount(),
                      qor::test::LowestFreeTlsIndex(), qor::test::CommittedPrivateBytes());
        return text;
    }
    if (verb == "bare")
        return Cycles(count, false, false);
    if (verb == "live")
        return Cycles(count, true, true);
    if (verb == "loaded")
        return Loaded() ? "yes" : "no";
    // A cycle whose channel the service closes between the call and the free: "open", then the
    // test has tablet-sim close the channel, then "free".
    if (verb == "open") {
        ++g_openCycle;
        const std::set<unsigned long> threads = qor::test::OwnThreadIds();
        {
            Step step("LoadLibrary", g_openCycle);
            g_opened = LoadLibraryW(kLibrary);
        }
        if (!g_opened)
            return Failure(g_openCycle, "LoadLibrary failed with " + std::to_string(GetLastError()));
        const bool called = CallThrough(g_opened);
        g_openedThreads = ThreadsStartedSince(threads);
        return called ? "ok" : Failure(g_openCycle, "the call got no channel");
    }
    if (verb == "free") {
        {
            Step step("FreeLibrary", g_openCycle);
            FreeLibrary(g_opened);
        }
        g_opened = nullptr;
        if (!UnloadedWithinBound())
            return Failure(g_openCycle, "still loaded after its channel closed");
        return EndedWithinBound(g_openedThreads) ? "ok" : Failure(g_openCycle, "its relay thread did not end");
    }
    if (verb == "gone")
        return UnloadedWithinBound() ? "ok" : "error still loaded after its channel closed";
    return "unknown " + verb;
}

}  // namespace

int main()
{
    CloseHandle(CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr));
    return qor::test::ServeCommandLines(Run);
}
