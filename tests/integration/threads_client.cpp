// An application for the threads-at-scale test: loads Qor_Tablet.dll and runs many threads that
// call it at once, each with a window and a context of its own. One command per line of its
// standard input, each answered with one line.
//
//   load                   "ok"
//   expected               the answers taken before any thread runs, which every thread's calls
//                          must give again: "specversion=HEX name=TEXT version=HEX status=HEX"
//   open THREADS           starts the threads; each opens a context with CXO_MESSAGES on its
//                          window, over its own strip of the tablet (thread n of N: x from
//                          n × 44704 / N); "ok HWND..." once all are open
//   calls N                every thread makes N calls, cycling WTInfoA of IFC_SPECVERSION and
//                          of DVC_NAME, WTPacketsGet on its context, OrvelaVersion of the
//                          service and OrvEventEx Get of the tablet's status (into a buffer
//                          too large, which traces a line), and reads each
//                          packet it hears of (WT_PACKET) with WTPacket; answers "started"
//   finish NOTES           waits until every thread has made its calls, read its queue empty
//                          and heard NOTES messages WM_APP (wParam its thread number); then
//                          "calls=C wrong=W packets=P silent=S first=TEXT": S the threads that
//                          read no packet, TEXT the first wrong answer ("-" for none); each
//                          thread then closes its context and ends once its window heard so
//
// A packet is right when it names the thread's own context, the pen (cursor 1) and a serial
// above the last one the thread read, and its x lies within the context's output.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "include/wintab.h"
#include "tests/support/client_requests.h"

struct HCTX__;

namespace {

constexpr LONG kTabletWidth = 44704;
constexpr LONG kOutputWidth = 1000;
constexpr UINT kPenCursor = 1;  // system ID 0 × 6 + slot 1
constexpr UINT kPacketItems = PK_CONTEXT | PK_SERIAL_NUMBER | PK_CURSOR | PK_X;
constexpr int kQueueSize = 64;
constexpr int kReadPackets = 4;
constexpr int kServiceVersion = 261;

// pkContext, pkSerialNumber, pkCursor, pkX, as this application's own PACKET: the handle is as
// wide as a pointer, and the record padded to its alignment.
struct Packet {
    HCTX__* context;
    UINT serial;
    UINT cursor;
    LONG x;
};
static_assert(sizeof(Packet) == (sizeof(void*) == 8 ? 24 : 16));

using WTInfoA = UINT(WINAPI*)(UINT, UINT, LPVOID);
using WTOpenA = HCTX__*(WINAPI*)(HWND, LOGCONTEXTA*, BOOL);
using WTClose = BOOL(WINAPI*)(HCTX__*);
using WTPacketsGet = int(WINAPI*)(HCTX__*, int, LPVOID);
using WTPacket = BOOL(WINAPI*)(HCTX__*, UINT, LPVOID);
using WTQueueSizeSet = BOOL(WINAPI*)(HCTX__*, int);
using OrvelaVersion = BOOL(WINAPI*)(int, LPVOID);

HMODULE g_library = nullptr;
WTInfoA g_info;
WTOpenA g_open;
WTClose g_close;
WTPacketsGet g_packetsGet;
WTPacket g_packet;
WTQueueSizeSet g_queueSizeSet;
OrvelaVersion g_version;

template <typename Function>
Function Export(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(g_library, name)));
}

// OrvEventEx Get of tablet 0's on/off into 2 bytes: the 1-byte answer is traced as a size
// mismatch, a trace line written outside the API lock.
constexpr const char* kStatusRequest = "1 2 - 2:0:0 186:0:0";

std::string TabletStatus()
{
    std::istringstream words(kStatusRequest);
    return qor::test::CallOrvEventEx(g_library, words);
}

// What the calls answer with nothing else running.
struct Expected {
    UINT specSize = 0;
    WORD specVersion = 0;
    UINT nameSize = 0;
    std::array<char, 256> name{};
    std::array<unsigned char, 8> version{};
    std::string status;
};
Expected g_expected;

class Worker {
public:
    Worker(int number, int of) : m_number(number), m_of(of) {}

    void Start(HANDLE opened) { m_thread = std::thread([this, opened] { Run(opened); }); }
    void Join() { m_thread.join(); }
    HWND Window() const { return m_window; }
    bool Opened() const { return m_context != nullptr; }

    int calls = 0;
    int wrong = 0;
    int packets = 0;
    std::string firstWrong;

    static HANDLE s_callsGo, s_finish;
    static int s_calls, s_notes;

private:
    void Run(HANDLE opened)
    {
        Open();
        SetEvent(opened);
        if (!m_context)
            return;
        WaitPumping(s_callsGo);
        for (int n = 0; n < s_calls; ++n) {
            Call(n);
            Pump();
        }
        WaitPumping(s_finish);
        while (ReadQueue() > 0) {
        }
        WaitForMessages([this] { return m_notes >= s_notes; });
        // The window lives on until it has heard of the close: the thread's end destroys it.
        g_close(m_context);
        WaitForMessages([this] { return m_closed; });
    }

    void Open()
    {
        m_window = CreateWindowA("QorThreadsClient", "", 0, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                                 nullptr);
        LOGCONTEXTA record{};
        if (!m_window || g_info(WTI_DEFCONTEXT, 0, &record) != sizeof record)
            return;
        record.lcOptions = CXO_MESSAGES;
        record.lcPktData = kPacketItems;
        record.lcPktMode = 0;
        record.lcMoveMask = PK_X;
        record.lcInOrgX = m_number * kTabletWidth / m_of;
        record.lcInExtX = (m_number + 1) * kTabletWidth / m_of - record.lcInOrgX;
        record.lcOutOrgX = 0;
        record.lcOutExtX = kOutputWidth;
        m_messageBase = record.lcMsgBase;
        m_context = g_open(m_window, &record, TRUE);
        if (m_context && !g_queueSizeSet(m_context, kQueueSize)) {
            g_close(m_context);
            m_context = nullptr;
        }
    }

    void Call(int n)
    {
        ++calls;
        switch (n % 5) {
        case 0: {
            WORD version = 0;
            const UINT size = g_info(WTI_INTERFACE, IFC_SPECVERSION, &version);
            Check(size == g_expected.specSize && version == g_expected.specVersion, n, "WTInfoA IFC_SPECVERSION");
            break;
        }
        case 1: {
            std::array<char, 256> name{};
            const UINT size = g_info(WTI_DEVICES, DVC_NAME, name.data());
            Check(size == g_expected.nameSize && name == g_expected.name, n, "WTInfoA DVC_NAME");
            break;
        }
        case 2:
            ReadQueue();
            break;
        case 3: {
            std::array<unsigned char, 8> version{};
            Check(g_version(kServiceVersion, version.data()) && version == g_expected.version, n, "OrvelaVersion");
            break;
        }
        default:
            Check(TabletStatus() == g_expected.status, n, "OrvEventEx Get tablet status");
        }
    }

    // One WTPacketsGet; the packets read.
    int ReadQueue()
    {
        std::array<Packet, kReadPackets> read{};
        const int count = g_packetsGet(m_context, kReadPackets, read.data());
        Check(count >= 0 && count <= kReadPackets, calls, "WTPacketsGet count");
        for (int i = 0; i < count && i < kReadPackets; ++i)
            CheckPacket(read[i], "WTPacketsGet");
        return count;
    }

    void CheckPacket(const Packet& packet, const char* what)
    {
        ++packets;
        const bool right = packet.context == m_context && packet.cursor == kPenCursor &&
                           packet.serial > m_lastSerial && packet.x >= 0 && packet.x <= kOutputWidth;
        Check(right, calls,
              std::string(what) + " packet context " + std::to_string(reinterpret_cast<uintptr_t>(packet.context)) +
                  " serial " + std::to_string(packet.serial) + " after " + std::to_string(m_lastSerial) + " cursor " +
                  std::to_string(packet.cursor) + " x " + std::to_string(packet.x));
        m_lastSerial = std::max(m_lastSerial, packet.serial);
    }

    void Handle(const MSG& message)
    {
        if (message.message == m_messageBase + (WT_PACKET - WT_DEFBASE)) {
            // A serial that a queue read took already is no longer there to read; a later one is.
            const UINT serial = static_cast<UINT>(message.wParam);
            if (serial <= m_lastSerial)
                return;
            Packet packet{};
            const BOOL read = g_packet(m_context, serial, &packet);
            Check(read && packet.serial == serial, calls, "WTPacket of serial " + std::to_string(serial));
            if (read)
                CheckPacket(packet, "WTPacket");
        } else if (message.message == m_messageBase + (WT_CTXCLOSE - WT_DEFBASE)) {
            m_closed = true;
        } else if (message.message == WM_APP) {
            Check(static_cast<int>(message.wParam) == m_number, calls, "WM_APP for another thread");
            ++m_notes;
        }
    }

    void Pump()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            Handle(message);
    }

    // Handles this thread's messages as they come until the event is set.
    void WaitPumping(HANDLE event)
    {
        for (Pump(); MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0; Pump()) {
        }
        Pump();
    }

    template <class Done>
    void WaitForMessages(Done done)
    {
        for (Pump(); !done(); Pump())
            MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    }

    void Check(bool right, int call, const std::string& what)
    {
        if (right)
            return;
        if (wrong++ == 0)
            firstWrong = "thread " + std::to_string(m_number) + " call " + std::to_string(call) + ": " + what;
    }

    const int m_number, m_of;
    std::thread m_thread;
    HWND m_window = nullptr;
    HCTX__* m_context = nullptr;
    UINT m_messageBase = WT_DEFBASE;
    UINT m_lastSerial = 0;
    int m_notes = 0;
    bool m_closed = false;
};

HANDLE Worker::s_callsGo = nullptr;
HANDLE Worker::s_finish = nullptr;
int Worker::s_calls = 0;
int Worker::s_notes = 0;

std::vector<std::unique_ptr<Worker>> g_workers;

std::string Load()
{
    const std::string loaded = qor::test::LoadWintabLibrary(g_library);
    if (loaded != "ok")
        return loaded;
    g_info = Export<WTInfoA>("WTInfoA");
    g_open = Export<WTOpenA>("WTOpenA");
    g_close = Export<WTClose>("WTClose");
    g_packetsGet = Export<WTPacketsGet>("WTPacketsGet");
    g_packet = Export<WTPacket>("WTPacket");
    g_queueSizeSet = Export<WTQueueSizeSet>("WTQueueSizeSet");
    g_version = Export<OrvelaVersion>("OrvelaVersion");
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QorThreadsClient";
    RegisterClassA(&windowClass);
    Worker::s_callsGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Worker::s_finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return "ok";
}

std::string TakeExpected()
{
    Expected& e = g_expected;
    e.specSize = g_info(WTI_INTERFACE, IFC_SPECVERSION, &e.specVersion);
    e.nameSize = g_info(WTI_DEVICES, DVC_NAME, e.name.data());
    const BOOL version = g_version(kServiceVersion, e.version.data());
    e.status = TabletStatus();
    return "specversion=" + (e.specSize == 2 ? qor::test::Hex(&e.specVersion, 2) : "-") +
           " name=" + std::string(e.name.data(), strnlen(e.name.data(), e.name.size())) +
           " version=" + (version ? qor::test::Hex(e.version.data(), e.version.size()) : "-") + " status=" + e.status;
}

std::string Open(int threads)
{
    std::vector<HANDLE> opened;
    for (int n = 0; n < threads; ++n) {
        g_workers.push_back(std::make_unique<Worker>(n, threads));
        opened.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        g_workers.back()->Start(opened.back());
    }
    std::string reply = "ok";
    for (int n = 0; n < threads; ++n) {
        WaitForSingleObject(opened[n], INFINITE);
        CloseHandle(opened[n]);
        if (!g_workers[n]->Opened())
            reply = "error thread " + std::to_string(n) + " opened no context";
    }
    if (reply != "ok")
        return reply;
    for (const auto& worker : g_workers)
        reply += " " + std::to_string(reinterpret_cast<uintptr_t>(worker->Window()));
    return reply;
}

std::string Finish(int notes)
{
    Worker::s_notes = notes;
    SetEvent(Worker::s_finish);
    int calls = 0, wrong = 0, packets = 0, silent = 0;
    std::string first = "-";
    for (const auto& worker : g_workers) {
        worker->Join();
        calls += worker->calls;
        wrong += worker->wrong;
        packets += worker->packets;
        silent += worker->packets == 0 ? 1 : 0;
        if (first == "-" && worker->wrong)
            first = worker->firstWrong;
    }
    return "calls=" + std::to_string(calls) + " wrong=" + std::to_string(wrong) + " packets=" +
           std::to_string(packets) + " silent=" + std::to_string(silent) +
           " first=" + first;
}

std::string Run(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    int number = 0;
    in >> verb >> number;
    if (verb == "load")
        return Load();
    if (!g_library)
        return "error not loaded";
    if (verb == "expected")
        return TakeExpected();
    if (verb == "open")
        return Open(number);
    if (verb == "calls") {
        Worker::s_calls = number;
        SetEvent(Worker::s_callsGo);
        return "started";
    }
    if (verb == "finish")
        return Finish(number);
    return "unknown " + verb;
}

}  // namespace

int main()
{
    return qor::test::ServeCommandLines(Run);
}
