// An application with two copies of the library, as one whose plug-in brings its own: it loads
// Qor_Tablet.dll and the same library as Qor_Tablet_Plugin.dll from beside itself, gives each copy
// a window of its own, and carries out one command per line of its standard input. COPY is 0 for
// the application's copy, 1 for the plug-in's; handles are decimal.
//
//   load                          both copies: "ok", or "error" and the system's error code
//   open COPY                     WTOpenA through the copy on its window, over the default context
//                                 with messages: the handle
//   close COPY HCTX               WTClose through the copy: its result
//   packets COPY HCTX             WTPacketsGet of one packet through the copy: its result
//   devices COPY                  WTInfoA of IFC_NDEVICES through the copy: "RESULT VALUE"
//   together                      the same through both copies at once, each on a thread of its
//                                 own: "RESULT VALUE RESULT VALUE"
//   wait COPY MSG COUNT           "ok" once the copy's window has COUNT messages MSG (20 s at most)
//   messages COPY                 "MSG:WPARAM:LPARAM ..." its window recorded since the last call
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "include/wintab.h"
#include "tests/support/client_requests.h"

namespace {

constexpr const wchar_t* kLibraries[] = {L"Qor_Tablet.dll", L"Qor_Tablet_Plugin.dll"};
constexpr std::size_t kCopies = 2;

HMODULE g_libraries[kCopies] = {};
HWND g_windows[kCopies] = {};

std::mutex g_messagesLock;
std::condition_variable g_messageRecorded;
std::vector<std::string> g_messages[kCopies];

template <typename Function>
Function Export(std::size_t copy, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(g_libraries[copy], name)));
}

void Record(std::size_t copy, const MSG& message)
{
    std::lock_guard<std::mutex> lock(g_messagesLock);
    g_messages[copy].push_back(qor::test::MessageText(message));
    g_messageRecorded.notify_all();
}

DWORD WINAPI WindowThread(LPVOID ready)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QorCopiesClient";
    RegisterClassA(&windowClass);
    for (HWND& window : g_windows)
        window = CreateWindowA("QorCopiesClient", "copies client", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, windowClass.hInstance, nullptr);
    SetEvent(static_cast<HANDLE>(ready));
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        for (std::size_t copy = 0; copy < kCopies; ++copy)
            if (message.hwnd == g_windows[copy])
                Record(copy, message);
        DispatchMessageA(&message);
    }
    return 0;
}

std::string Load()
{
    for (std::size_t copy = 0; copy < kCopies; ++copy) {
        g_libraries[copy] = LoadLibraryW(kLibraries[copy]);
        if (!g_libraries[copy])
            return "error " + std::to_string(GetLastError());
    }
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(CreateThread(nullptr, 0, WindowThread, ready, 0, nullptr));
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
    return "ok";
}

HCTX ContextArgument(std::istream& words)
{
    unsigned long long value = 0;
    words >> value;
    return reinterpret_cast<HCTX>(static_cast<uintptr_t>(value));
}

std::string Open(std::size_t copy)
{
    LOGCONTEXTA record = {};
    if (!Export<UINT(WINAPI*)(UINT, UINT, LPVOID)>(copy, "WTInfoA")(WTI_DEFCONTEXT, 0, &record))
        return "0";
    record.lcOptions |= CXO_MESSAGES;
    const HCTX context = Export<HCTX(WINAPI*)(HWND, LPLOGCONTEXTA, BOOL)>(copy, "WTOpenA")(g_windows[copy], &record, TRUE);
    return std::to_string(reinterpret_cast<uintptr_t>(context));
}

std::string Devices(std::size_t copy)
{
    UINT devices = 0;
    const UINT result = Export<UINT(WINAPI*)(UINT, UINT, LPVOID)>(copy, "WTInfoA")(WTI_INTERFACE, IFC_NDEVICES, &devices);
    return std::to_string(result) + " " + std::to_string(devices);
}

struct Together {
    HANDLE start;
    std::size_t copy;
    std::string answer;
};

DWORD WINAPI TogetherThread(LPVOID parameter)
{
    Together& call = *static_cast<Together*>(parameter);
    WaitForSingleObject(call.start, INFINITE);
    call.answer = Devices(call.copy);
    return 0;
}

std::string DevicesTogether()
{
    const HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Together calls[kCopies] = {{start, 0, {}}, {start, 1, {}}};
    HANDLE threads[kCopies] = {};
    for (std::size_t copy = 0; copy < kCopies; ++copy)
        threads[copy] = CreateThread(nullptr, 0, TogetherThread, &calls[copy], 0, nullptr);
    SetEvent(start);
    WaitForMultipleObjects(static_cast<DWORD>(kCopies), threads, TRUE, INFINITE);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    CloseHandle(start);
    return calls[0].answer + " " + calls[1].answer;
}

std::string Wait(std::size_t copy, const std::string& number, std::size_t count)
{
    const auto recorded = [&] {
        std::size_t found = 0;
        for (const std::string& message : g_messages[copy])
            found += message.rfind(number + ":", 0) == 0 ? 1 : 0;
        return found >= count;
    };
    std::unique_lock<std::mutex> lock(g_messagesLock);
    return g_messageRecorded.wait_for(lock, std::chrono::seconds(20), recorded) ? "ok" : "timeout";
}

std::string Messages(std::size_t copy)
{
    // Messages posted so far have been dispatched once a message sent after them returns.
    SendMessageA(g_windows[copy], WM_NULL, 0, 0);
    std::lock_guard<std::mutex> lock(g_messagesLock);
    std::string text;
    for (const std::string& message : g_messages[copy])
        text += (text.empty() ? "" : " ") + message;
    g_messages[copy].clear();
    return text.empty() ? "-" : text;
}

std::string Run(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    std::size_t copy = 0;
    in >> verb;
    if (verb == "load")
        return Load();
    if (verb == "together")
        return DevicesTogether();
    if (!(in >> copy) || copy >= kCopies || !g_libraries[copy])
        return "error copy";
    if (verb == "open")
        return Open(copy);
    if (verb == "close")
        return std::to_string(Export<BOOL(WINAPI*)(HCTX)>(copy, "WTClose")(ContextArgument(in)));
    if (verb == "packets") {
        const HCTX context = ContextArgument(in);
        unsigned char packet[1024];
        return std::to_string(Export<int(WINAPI*)(HCTX, int, LPVOID)>(copy, "WTPacketsGet")(context, 1, packet));
    }
    if (verb == "devices")
        return Devices(copy);
    if (verb == "wait") {
        std::string number;
        std::size_t count = 0;
        in >> number >> count;
        return Wait(copy, number, count);
    }
    if (verb == "messages")
        return Messages(copy);
    return "unknown " + verb;
}

}  // namespace

int main()
{
    return qor::test::ServeCommandLines(Run);
}
