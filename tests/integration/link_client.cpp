// An application for the link tests: loads Qor_Tablet.dll and carries out one command per line
// of its standard input, answering each with one line. It owns a real window, with its own
// message loop, that records the messages the library posts to it.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/client_requests.h"
#include "tests/support/process_counts.h"

namespace {

HMODULE g_library = nullptr;

template <typename Function>
Function Export(const char* name)
{
    return g_library ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(g_library, name))) : nullptr;
}

std::mutex g_messagesLock;
std::condition_variable g_messageRecorded;
std::vector<std::string> g_messages;
HWND g_window = nullptr;

// Every message posted to the window is recorded as it leaves the queue, WM_NULL included, so that
// a test sees a post the library should not have made; sent messages (the "messages" command's
// own WM_NULL) never pass through the queue.
void RecordPosted(const MSG& message)
{
    std::lock_guard<std::mutex> lock(g_messagesLock);
    g_messages.push_back(qor::test::MessageText(message));
    g_messageRecorded.notify_all();
}

DWORD WINAPI WindowThread(LPVOID ready)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QorLinkClient";
    RegisterClassA(&windowClass);
    g_window = CreateWindowA("QorLinkClient", "link client", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
    SetEvent(static_cast<HANDLE>(ready));
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == g_window)
            RecordPosted(message);
        DispatchMessageA(&message);
    }
    return 0;
}



std::string Run(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "load")
        return qor::test::LoadWintabLibrary(g_library);
    if (verb == "free")
        return FreeLibrary(g_library) ? "ok" : "error";
    if (verb == "loaded")
        return GetModuleHandleW(L"Qor_Tablet.dll") ? "yes" : "no";
    if (verb == "pid")
        return std::to_string(GetCurrentProcessId());
    if (verb == "threads")
        return std::to_string(qor::test::OwnThreadCount());
    if (verb == "handles")
        return std::to_string(qor::test::OwnHandleCount());
    if (verb == "window") {
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        CloseHandle(CreateThread(nullptr, 0, WindowThread, ready, 0, nullptr));
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
        return std::to_string(reinterpret_cast<uintptr_t>(g_window));
    }
    if (verb == "messages") {
        // "messages N" first waits (for seconds at most) until N messages have arrived.
        size_t wanted = 0;
        in >> wanted;
        // Messages posted so far have been dispatched once a message sent after them returns.
        SendMessageA(g_window, WM_NULL, 0, 0);
        std::unique_lock<std::mutex> lock(g_messagesLock);
        g_messageRecorded.wait_for(lock, std::chrono::seconds(20), [&] { return g_messages.size() >= wanted; });
        std::string text;
        for (const auto& message : g_messages)
            text += (text.empty() ? "" : " ") + message;
        g_messages.clear();
        return text.empty() ? "-" : text;
    }
    if (verb == "oem") {
        unsigned system = 0;
        in >> system;
        DWORD code = 0xEEEEEEEE;
        const BOOL result = Export<BOOL(WINAPI*)(UINT, DWORD*)>("OrvelaGetOEMNumber")(system, &code);
        return std::to_string(result) + " " + std::to_string(code);
    }
    if (verb == "onoff") {
        unsigned system = 0, on = 0;
        in >> system >> on;
        return std::to_string(Export<BOOL(WINAPI*)(UINT, BOOL)>("OrvelaTabletOnOff")(system, on));
    }
    if (verb == "mouse") {
        unsigned flags = 0;
        in >> flags;
        return std::to_string(Export<BOOL(WINAPI*)(UINT)>("OrvelaDoSpecialMouseData")(flags));
    }
    if (verb == "version") {
        int kind = 0;
        std::string withBuffer = "buffer";
        in >> kind >> withBuffer;
        unsigned char out[8];
        std::memset(out, 0xEE, sizeof out);
        const BOOL result =
            Export<BOOL(WINAPI*)(int, void*)>("OrvelaVersion")(kind, withBuffer == "null" ? nullptr : out);
        return std::to_string(result) + " " + qor::test::Hex(out, sizeof out);
    }
    if (verb == "eventex")  // eventex COMMAND SIZE DATAHEX ID:MODE:VALUE...
        return qor::test::CallOrvEventEx(g_library, in);
    if (verb == "rawsize")
        return std::to_string(Export<UINT(WINAPI*)(void*, UINT)>("OrvEventPacket")(nullptr, 0));
    if (verb == "exit") {
        std::fflush(stdout);
        ExitProcess(0);
    }
    return "unknown " + verb;
}

}  // namespace

int main()
{
    return qor::test::ServeCommandLines(Run);
}
