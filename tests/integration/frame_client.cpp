// A Wintab application in miniature: loads Qor_Tablet.dll the way applications do (LoadLibrary,
// GetProcAddress) and runs one scenario, printing what the parent test needs to know
// ("name value" lines). The parent sets the registry, runs this under the debug API and checks
// the debugger output, the trace file and the dump file.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "include/wintab.h"
#include "tests/support/process_counts.h"

namespace {

HMODULE g_library = nullptr;

template <typename Function>
Function Export(const char* name)
{
    FARPROC address = GetProcAddress(g_library, name);
    if (!address) {
        std::printf("missing %s\n", name);
        std::exit(3);
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

#define CALL(name, type, ...) Export<type>(name)(__VA_ARGS__)

void Print(const char* name, unsigned long value) { std::printf("%s %lu\n", name, value); }
// An address as the dump writes a pointer: as many upper-case digits as a pointer has.
void PrintHex(const char* name, const void* address)
{
    std::printf("%s %0*llX\n", name, static_cast<int>(2 * sizeof address),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
}


const HCTX kContext = reinterpret_cast<HCTX>(0x10001);
// The queue functions talk to the service for any context; without one they answer at once.
const HCTX kNoContext = nullptr;
const HWND kWindow = reinterpret_cast<HWND>(0x1234);

using PacketFn = BOOL(WINAPI*)(HCTX, UINT, LPVOID);

DWORD WINAPI PacketOnWorker(LPVOID)
{
    char packet[64];
    Print("worker", GetCurrentThreadId());
    CALL("WTPacket", PacketFn, kNoContext, 5, packet);
    return 0;
}

// Every standard export with a call-result line or a dump, the frame-answered functions, and
// the vendor functions that need no service, in a fixed order the parent knows.
void RunCalls()
{
    Print("pid", GetCurrentProcessId());
    Print("main", GetCurrentThreadId());
    // The buffers the dump shows by address lie as high as the process allows: in a 64-bit
    // process above 4 GiB, where an address cut to 32 bits would show.
    auto* const high = static_cast<char*>(
        VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE));
    char* const buffer = high;
    LOGCONTEXTA& context = *reinterpret_cast<LOGCONTEXTA*>(high + 256);
    LOGCONTEXTW wideContext = {};
    UINT newest = 0;
    int count = 0;
    PrintHex("buffer", buffer);
    PrintHex("context", &context);

    using InfoFn = UINT(WINAPI*)(UINT, UINT, LPVOID);
    // Items that need no service: an unknown category, the margins, the interface's size query.
    CALL("WTInfoA", InfoFn, 5, 0, nullptr);
    CALL("WTInfoA", InfoFn, 150, 9, buffer);
    CALL("WTInfoA", InfoFn, 99, 10, buffer);
    CALL("WTInfoW", InfoFn, 1, 0, nullptr);
    // The context functions with arguments they refuse before they would ask the service.
    CALL("WTOpenA", HCTX(WINAPI*)(HWND, LPLOGCONTEXTA, BOOL), nullptr, &context, TRUE);
    CALL("WTOpenW", HCTX(WINAPI*)(HWND, LPLOGCONTEXTW, BOOL), nullptr, &wideContext, TRUE);
    CALL("WTClose", BOOL(WINAPI*)(HCTX), nullptr);
    CALL("WTPacket", PacketFn, kNoContext, 5, buffer);
    CALL("WTPacket", PacketFn, kNoContext, 5, buffer);
    HANDLE worker = CreateThread(nullptr, 0, PacketOnWorker, nullptr, 0, nullptr);
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    CALL("WTPacket", PacketFn, kNoContext, 5, buffer);
    CALL("WTPacket", PacketFn, kNoContext, 6, buffer);
    CALL("WTEnable", BOOL(WINAPI*)(HCTX, BOOL), nullptr, TRUE);
    CALL("WTOverlap", BOOL(WINAPI*)(HCTX, BOOL), nullptr, TRUE);
    Print("WTConfig", CALL("WTConfig", BOOL(WINAPI*)(HCTX, HWND), reinterpret_cast<HCTX>(0x20002),
                           reinterpret_cast<HWND>(0x30)));
    CALL("WTGetA", BOOL(WINAPI*)(HCTX, LPLOGCONTEXTA), kContext, nullptr);
    Print("WTGetW", CALL("WTGetW", BOOL(WINAPI*)(HCTX, LPLOGCONTEXTW), kContext, nullptr));
    CALL("WTSetA", BOOL(WINAPI*)(HCTX, LPLOGCONTEXTA), kContext, nullptr);
    CALL("WTSetW", BOOL(WINAPI*)(HCTX, LPLOGCONTEXTW), kContext, nullptr);
    CALL("WTExtGet", BOOL(WINAPI*)(HCTX, UINT, LPVOID), kContext, 5, buffer);
    CALL("WTExtSet", BOOL(WINAPI*)(HCTX, UINT, LPVOID), kContext, 5, buffer);
    CALL("WTSave", BOOL(WINAPI*)(HCTX, LPVOID), kContext, nullptr);
    CALL("WTRestore", HCTX(WINAPI*)(HWND, LPVOID, BOOL), kWindow, buffer, FALSE);
    // Arguments the queue functions refuse before they ask the service.
    CALL("WTPacketsGet", int(WINAPI*)(HCTX, int, LPVOID), kContext, 0, buffer);
    CALL("WTPacketsPeek", int(WINAPI*)(HCTX, int, LPVOID), kContext, 0, buffer);
    using DataFn = int(WINAPI*)(HCTX, UINT, UINT, int, LPVOID, LPINT);
    CALL("WTDataGet", DataFn, kContext, 9, 1, 4, buffer, &count);
    CALL("WTDataPeek", DataFn, kContext, 9, 1, 4, buffer, &count);
    CALL("WTQueueSizeGet", int(WINAPI*)(HCTX), kNoContext);
    CALL("WTQueueSizeSet", BOOL(WINAPI*)(HCTX, int), kContext, -1);
    CALL("WTQueuePacketsEx", BOOL(WINAPI*)(HCTX, UINT*, UINT*), kContext, nullptr, &newest);

    const HMGR manager = reinterpret_cast<HMGR>(0x40004);
    CALL("WTMgrDeviceConfig", UINT(WINAPI*)(HMGR, UINT, HWND), manager, 0, kWindow);
    CALL("WTMgrExt", BOOL(WINAPI*)(HMGR, UINT, LPVOID), manager, 0, buffer);
    CALL("WTMgrCsrEnable", BOOL(WINAPI*)(HMGR, UINT, BOOL), manager, 1, TRUE);
    CALL("WTMgrCsrExt", BOOL(WINAPI*)(HMGR, UINT, UINT, LPVOID), manager, 1, 0, buffer);
    CALL("WTMgrConfigReplaceExA", BOOL(WINAPI*)(HMGR, BOOL, LPSTR, LPSTR), manager, TRUE, nullptr, nullptr);
    CALL("WTMgrConfigReplaceExW", BOOL(WINAPI*)(HMGR, BOOL, LPWSTR, LPWSTR), manager, TRUE, nullptr, nullptr);
    Print("WTMgrPacketHookExA", reinterpret_cast<uintptr_t>(CALL(
        "WTMgrPacketHookExA", HWTHOOK(WINAPI*)(HMGR, int, LPSTR, LPSTR), manager, 0, nullptr, nullptr)));
    CALL("WTMgrPacketHookExW", HWTHOOK(WINAPI*)(HMGR, int, LPWSTR, LPWSTR), manager, 0, nullptr, nullptr);
    CALL("WTMgrPacketUnhook", BOOL(WINAPI*)(HWTHOOK), nullptr);
    CALL("WTMgrPacketHookNext", LRESULT(WINAPI*)(HWTHOOK, int, WPARAM, LPARAM), nullptr, 0, 0, 0);

    Print("OrvelaExtHook", CALL("OrvelaExtHook", UINT(WINAPI*)(UINT, UINT), 1, 2));
    CALL("OrvelaExtHook", UINT(WINAPI*)(UINT, UINT), 1, 2);
    Print("OrvEvent", CALL("OrvEvent", UINT(WINAPI*)(void*), nullptr));
}

// One diagnostic line, then the directory named on the command line is created, then another:
// a trace file that could not be opened at load starts receiving lines once it can be.
void RunRetry(const char* directory)
{
    Print("pid", GetCurrentProcessId());
    Print("main", GetCurrentThreadId());
    using HookFn = UINT(WINAPI*)(UINT, UINT);
    CALL("OrvelaExtHook", HookFn, 0, 0);
    Print("created", CreateDirectoryA(directory, nullptr));
    CALL("OrvelaExtHook", HookFn, 0, 0);
}

// Several threads tracing at once, for the file's line-by-line integrity.
DWORD WINAPI TraceALot(LPVOID)
{
    using HookFn = UINT(WINAPI*)(UINT, UINT);
    const auto hook = Export<HookFn>("OrvelaExtHook");
    for (int i = 0; i < 200; ++i)
        hook(0, 0);
    return 0;
}

void RunParallel()
{
    Print("pid", GetCurrentProcessId());
    HANDLE threads[4];
    for (HANDLE& thread : threads)
        thread = CreateThread(nullptr, 0, TraceALot, nullptr, 0, nullptr);
    WaitForMultipleObjects(4, threads, TRUE, INFINITE);
    for (HANDLE thread : threads)
        CloseHandle(thread);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string scenario = argc > 1 ? argv[1] : "";
    const unsigned long threadsBefore = qor::test::OwnThreadCount();
    g_library = LoadLibraryW(L"Qor_Tablet.dll");
    if (!g_library) {
        std::printf("load failed %lu\n", GetLastError());
        return 2;
    }
    if (scenario == "calls")
        RunCalls();
    else if (scenario == "parallel")
        RunParallel();
    else if (scenario == "retry" && argc > 2)
        RunRetry(argv[2]);
    Print("threads-added", qor::test::OwnThreadCount() - threadsBefore);
    Print("freed", FreeLibrary(g_library));
    std::fflush(stdout);
    return 0;
}
