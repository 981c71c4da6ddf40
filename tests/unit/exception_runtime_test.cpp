// Exceptions in a DLL built like Qor_Tablet.dll, whose exception set-up is made on the first
// throw rather than at load: thrown and caught intact, also when the first throws of a load
// come from many threads at once, and again after the DLL was freed and loaded anew.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace qor {
namespace {

using ProbeFunction = int(WINAPI*)(int kind);
constexpr int kProbeKinds = 4;
constexpr int kThreads = 8;

struct Start {
    HANDLE go;
    ProbeFunction probe;
    LONG failures;
};

DWORD WINAPI ProbeAll(LPVOID parameter)
{
    auto* start = static_cast<Start*>(parameter);
    WaitForSingleObject(start->go, INFINITE);
    for (int round = 0; round < 20; ++round) {
        for (int kind = 0; kind < kProbeKinds; ++kind) {
            if (start->probe(kind) != 1)
                InterlockedIncrement(&start->failures);
        }
    }
    return 0;
}

// Every heap of the process passes the system's check of its blocks: no exception record was
// written in front of the block that holds it.
bool HeapsAreWhole()
{
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; i < count && i < 64; ++i) {
        if (!HeapValidate(heaps[i], 0, nullptr))
            return false;
    }
    return count != 0;
}

TEST(ExceptionRuntime, ThrowsFromManyThreadsAreCaughtInEveryLoad)
{
    for (int load = 0; load < 3; ++load) {
        HMODULE probeDll = LoadLibraryW(L"exception_probe.dll");
        ASSERT_NE(probeDll, nullptr);
        Start start{CreateEventW(nullptr, TRUE, FALSE, nullptr),
                    reinterpret_cast<ProbeFunction>(reinterpret_cast<void*>(GetProcAddress(probeDll, "Probe"))), 0};
        ASSERT_NE(start.probe, nullptr);
        std::vector<HANDLE> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.push_back(CreateThread(nullptr, 0, ProbeAll, &start, 0, nullptr));
        SetEvent(start.go);
        WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
        for (HANDLE thread : threads)
            CloseHandle(thread);
        CloseHandle(start.go);
        EXPECT_EQ(start.failures, 0) << "in load " << load;
        EXPECT_TRUE(HeapsAreWhole()) << "in load " << load;
        ASSERT_TRUE(FreeLibrary(probeDll));
        EXPECT_EQ(GetModuleHandleW(L"exception_probe.dll"), nullptr);
    }
}

}  // namespace
}  // namespace qor
