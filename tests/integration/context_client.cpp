// An application for the context tests: loads Qor_Tablet.dll, owns a real window whose posted
// messages it records, and carries out one command per line of its standard input, answering
// each with one line. Handles and numbers are decimal; FIELD=VALUE words set the 32-bit fields
// of a LOGCONTEXTA by their lc names without the prefix (outextx=1000, device=-1).
//
//   load | pid | window                        the window's handle
//   open A|W ENABLE FIELD=VALUE...             WTOpenA/W on the window over a base record: the handle
//   get A|W HCTX                               "RESULT HEX" of the narrow record (wide: converted back)
//   set A|W HCTX FIELD=VALUE...                WTGet, the fields changed, WTSet: its result
//   enable HCTX 0|1 | overlap HCTX 0|1 | close HCTX      the result
//   save HCTX | restore ENABLE                 WTSave into the client's save block; WTRestore of it
//   packet HCTX SERIAL SIZE                    WTPacket of the serial into a SIZE-byte packet: "RESULT HEX"
//   packets HCTX N SIZE                        WTPacketsGet of N SIZE-byte packets: "RESULT HEX" of those it read
//   wait MSG COUNT                             "ok" once COUNT messages MSG are recorded (20 s at most)
//   messages                                   "MSG:WPARAM:LPARAM ..." recorded since the last call
//   info CATEGORY INDEX                        "RESULT HEX" of WTInfoA
//   counts                                     "HANDLES THREADS PRIVATE MAPPED": what this process holds (bytes
//                                              of committed private memory and of mapped views)
//   mgropen BASE | mgrclose HMGR               WTMgrOpen on the window: the handle; WTMgrClose: its result
//   enum HMGR STOP                             "RESULT HCTX:OWNER ...": WTMgrContextEnum, whose callback asks
//                                              WTMgrContextOwner of each context and answers FALSE at the STOPth (0: never)
//   owner HMGR HCTX | defctx HMGR SYSTEM | defctxex HMGR DEVICE SYSTEM    the window or handle
//   btnmap HMGR CURSOR CODE...                 WTMgrCsrButtonMap with these system-button codes: its result
//   marks HMGR CURSOR NORMAL TANGENT           WTMgrCsrPressureBtnMarks with the packed values: its result
//   response HMGR CURSOR STEP                  WTMgrCsrPressureResponse, normal curve i × STEP, tangent left alone
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "include/wintab.h"
#include "tests/support/client_requests.h"
#include "tests/support/process_counts.h"

namespace {

HMODULE g_library = nullptr;
HWND g_window = nullptr;
// Windows' own lock and condition variable: the thread runtime's make kernel objects at their
// first contention, which the handle counts of the tests would take for the library's.
SRWLOCK g_lock = SRWLOCK_INIT;
CONDITION_VARIABLE g_recorded = CONDITION_VARIABLE_INIT;

class RecordLock {
public:
    RecordLock() { AcquireSRWLockExclusive(&g_lock); }
    ~RecordLock() { ReleaseSRWLockExclusive(&g_lock); }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
};
std::vector<MSG> g_messages;
unsigned char g_saveBlock[sizeof(LOGCONTEXTA)];

template <typename Function>
Function Export(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(g_library, name)));
}

DWORD WINAPI WindowThread(LPVOID ready)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QorContextClient";
    RegisterClassA(&windowClass);
    g_window = CreateWindowA("QorContextClient", "context client", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, windowClass.hInstance, nullptr);
    SetEvent(static_cast<HANDLE>(ready));
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == g_window) {
            RecordLock lock;
            g_messages.push_back(message);
            WakeAllConditionVariable(&g_recorded);
        }
        DispatchMessageA(&message);
    }
    return 0;
}

const std::map<std::string, size_t> kFields = {
    {"options", offsetof(LOGCONTEXTA, lcOptions)},     {"status", offsetof(LOGCONTEXTA, lcStatus)},
    {"msgbase", offsetof(LOGCONTEXTA, lcMsgBase)},     {"device", offsetof(LOGCONTEXTA, lcDevice)},
    {"pktrate", offsetof(LOGCONTEXTA, lcPktRate)},     {"pktdata", offsetof(LOGCONTEXTA, lcPktData)},
    {"pktmode", offsetof(LOGCONTEXTA, lcPktMode)},     {"movemask", offsetof(LOGCONTEXTA, lcMoveMask)},
    {"btndnmask", offsetof(LOGCONTEXTA, lcBtnDnMask)}, {"btnupmask", offsetof(LOGCONTEXTA, lcBtnUpMask)},
    {"inorgx", offsetof(LOGCONTEXTA, lcInOrgX)},       {"inorgy", offsetof(LOGCONTEXTA, lcInOrgY)},
    {"inextx", offsetof(LOGCONTEXTA, lcInExtX)},       {"inexty", offsetof(LOGCONTEXTA, lcInExtY)},
    {"outorgx", offsetof(LOGCONTEXTA, lcOutOrgX)},     {"outorgy", offsetof(LOGCONTEXTA, lcOutOrgY)},
    {"outextx", offsetof(LOGCONTEXTA, lcOutExtX)},     {"outexty", offsetof(LOGCONTEXTA, lcOutExtY)},
    {"sysextx", offsetof(LOGCONTEXTA, lcSysExtX)},     {"sysexty", offsetof(LOGCONTEXTA, lcSysExtY)},
};

// A digitizing context over the built-in tablet, with messages, every button, and the packet
// items of the built-in tablet but Z.
LOGCONTEXTA BaseRecord()
{
    LOGCONTEXTA record = {};
    std::strcpy(record.lcName, "context client");
    record.lcOptions = CXO_MESSAGES;
    record.lcMsgBase = WT_DEFBASE;
    record.lcDevice = 0;  // the built-in tablet
    record.lcPktRate = 100;
    record.lcPktData = record.lcMoveMask = 0x05FF;
    record.lcBtnDnMask = record.lcBtnUpMask = 0xFFFFFFFF;
    record.lcInExtX = record.lcOutExtX = 44705;
    record.lcInExtY = record.lcOutExtY = 27941;
    record.lcSensX = record.lcSensY = record.lcSensZ = 0x10000;
    record.lcSysExtX = 1920;
    record.lcSysExtY = 1080;
    return record;
}

bool ApplyFields(std::istream& words, LOGCONTEXTA& record)
{
    for (std::string word; words >> word;) {
        const auto equals = word.find('=');
        const auto field = kFields.find(word.substr(0, equals));
        if (equals == std::string::npos || field == kFields.end())
            return false;
        const auto value = static_cast<DWORD>(std::stoll(word.substr(equals + 1), nullptr, 0));
        std::memcpy(reinterpret_cast<unsigned char*>(&record) + field->second, &value, sizeof value);
    }
    return true;
}

HCTX ContextArgument(std::istream& words)
{
    unsigned long long value = 0;
    words >> value;
    return reinterpret_cast<HCTX>(static_cast<uintptr_t>(value));
}

std::string HandleText(HCTX handle) { return std::to_string(reinterpret_cast<uintptr_t>(handle)); }

// The record through the A or the W function: a wide record is converted from and to the narrow.
BOOL GetRecord(const std::string& entry, HCTX context, LOGCONTEXTA& record)
{
    if (entry != "W")
        return Export<BOOL(WINAPI*)(HCTX, LOGCONTEXTA*)>("WTGetA")(context, &record);
    LOGCONTEXTW wide = {};
    const BOOL result = Export<BOOL(WINAPI*)(HCTX, LOGCONTEXTW*)>("WTGetW")(context, &wide);
    WideCharToMultiByte(CP_ACP, 0, wide.lcName, LCNAMELEN, record.lcName, LCNAMELEN, nullptr, nullptr);
    std::memcpy(&record.lcOptions, &wide.lcOptions, kLogContextTailBytes);
    return result;
}

LOGCONTEXTW Widened(const LOGCONTEXTA& record)
{
    LOGCONTEXTW wide = {};
    MultiByteToWideChar(CP_ACP, 0, record.lcName, LCNAMELEN, wide.lcName, LCNAMELEN);
    std::memcpy(&wide.lcOptions, &record.lcOptions, kLogContextTailBytes);
    return wide;
}

std::string Open(std::istream& words)
{
    std::string entry;
    int enable = 1;
    words >> entry >> enable;
    LOGCONTEXTA record = BaseRecord();
    if (!ApplyFields(words, record))
        return "error field";
    if (entry == "W") {
        LOGCONTEXTW wide = Widened(record);
        return HandleText(Export<HCTX(WINAPI*)(HWND, LOGCONTEXTW*, BOOL)>("WTOpenW")(g_window, &wide, enable));
    }
    return HandleText(Export<HCTX(WINAPI*)(HWND, LOGCONTEXTA*, BOOL)>("WTOpenA")(g_window, &record, enable));
}

std::string Set(std::istream& words)
{
    std::string entry;
    words >> entry;
    const HCTX context = ContextArgument(words);
    LOGCONTEXTA record = {};
    if (!GetRecord(entry, context, record))
        return "error get";
    if (!ApplyFields(words, record))
        return "error field";
    if (entry == "W") {
        LOGCONTEXTW wide = Widened(record);
        return std::to_string(Export<BOOL(WINAPI*)(HCTX, LOGCONTEXTW*)>("WTSetW")(context, &wide));
    }
    return std::to_string(Export<BOOL(WINAPI*)(HCTX, LOGCONTEXTA*)>("WTSetA")(context, &record));
}

std::string ReadPackets(const std::string& verb, std::istream& words)
{
    const HCTX context = ContextArgument(words);
    UINT number = 0;
    size_t size = 0;
    words >> number >> size;
    if (verb == "packet") {
        std::vector<unsigned char> packet(size);
        const BOOL result = Export<BOOL(WINAPI*)(HCTX, UINT, LPVOID)>("WTPacket")(context, number, packet.data());
        return std::to_string(result) + " " + qor::test::Hex(packet.data(), packet.size());
    }
    std::vector<unsigned char> packets(number * size);
    const int read = Export<int(WINAPI*)(HCTX, int, LPVOID)>("WTPacketsGet")(context, static_cast<int>(number), packets.data());
    return std::to_string(read) + " " + qor::test::Hex(packets.data(), static_cast<size_t>(std::max(read, 0)) * size);
}

std::string Wait(std::istream& words)
{
    UINT number = 0;
    size_t count = 0;
    words >> number >> count;
    const ULONGLONG deadline = GetTickCount64() + 20000;
    RecordLock lock;
    for (;;) {
        size_t seen = 0;
        for (const MSG& message : g_messages)
            seen += message.message == number ? 1 : 0;
        if (seen >= count)
            return "ok";
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return "timeout";
        SleepConditionVariableSRW(&g_recorded, &g_lock, static_cast<DWORD>(deadline - now), 0);
    }
}

std::string Messages()
{
    // Messages posted so far have been dispatched once a message sent after them returns.
    SendMessageA(g_window, WM_NULL, 0, 0);
    RecordLock lock;
    std::string text;
    for (const MSG& message : g_messages)
        text += (text.empty() ? "" : " ") + qor::test::MessageText(message);
    g_messages.clear();
    return text.empty() ? "-" : text;
}

struct Enumeration {
    HMGR manager;
    unsigned stopAt;
    std::vector<std::string> seen;
};

// The callback calls back into the library, as a manager's may.
BOOL WINAPI ListContext(HCTX context, LPARAM lParam)
{
    auto& enumeration = *reinterpret_cast<Enumeration*>(lParam);
    const HWND owner = Export<HWND(WINAPI*)(HMGR, HCTX)>("WTMgrContextOwner")(enumeration.manager, context);
    enumeration.seen.push_back(HandleText(context) + ":" + std::to_string(reinterpret_cast<uintptr_t>(owner)));
    return enumeration.seen.size() != enumeration.stopAt;
}

template <typename Handle>
Handle HandleArgument(std::istream& words)
{
    unsigned long long value = 0;
    words >> value;
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(value));
}

std::string Manager(const std::string& verb, std::istream& in)
{
    if (verb == "mgropen") {
        UINT base = 0;
        in >> base;
        return std::to_string(reinterpret_cast<uintptr_t>(Export<HMGR(WINAPI*)(HWND, UINT)>("WTMgrOpen")(g_window, base)));
    }
    const HMGR manager = HandleArgument<HMGR>(in);
    if (verb == "mgrclose")
        return std::to_string(Export<BOOL(WINAPI*)(HMGR)>("WTMgrClose")(manager));
    if (verb == "enum") {
        Enumeration enumeration{manager, 0, {}};
        in >> enumeration.stopAt;
        const BOOL result = Export<BOOL(WINAPI*)(HMGR, WTENUMPROC, LPARAM)>("WTMgrContextEnum")(
            manager, ListContext, reinterpret_cast<LPARAM>(&enumeration));
        std::string text = std::to_string(result);
        for (const std::string& entry : enumeration.seen)
            text += " " + entry;
        return text;
    }
    if (verb == "owner") {
        const HWND owner = Export<HWND(WINAPI*)(HMGR, HCTX)>("WTMgrContextOwner")(manager, ContextArgument(in));
        return std::to_string(reinterpret_cast<uintptr_t>(owner));
    }
    if (verb == "defctx" || verb == "defctxex") {
        UINT device = 0;
        int system = 0;
        if (verb == "defctxex")
            in >> device;
        in >> system;
        return HandleText(verb == "defctx" ? Export<HCTX(WINAPI*)(HMGR, BOOL)>("WTMgrDefContext")(manager, system)
                                           : Export<HCTX(WINAPI*)(HMGR, UINT, BOOL)>("WTMgrDefContextEx")(
                                                 manager, device, system));
    }
    UINT cursor = 0;
    in >> cursor;
    if (verb == "btnmap") {
        BYTE logical[32] = {};
        BYTE system[32] = {};
        unsigned code = 0;
        for (size_t i = 0; i < sizeof system && in >> code; ++i)
            system[i] = static_cast<BYTE>(code);
        return std::to_string(Export<BOOL(WINAPI*)(HMGR, UINT, LPBYTE, LPBYTE)>("WTMgrCsrButtonMap")(
            manager, cursor, logical, system));
    }
    if (verb == "marks") {
        unsigned long long normal = 0, tangent = 0;
        in >> std::hex >> normal >> tangent;
        return std::to_string(Export<BOOL(WINAPI*)(HMGR, UINT, DWORD, DWORD)>("WTMgrCsrPressureBtnMarks")(
            manager, cursor, static_cast<DWORD>(normal), static_cast<DWORD>(tangent)));
    }
    if (verb == "response") {
        UINT step = 0;
        in >> step;
        UINT normal[256];
        for (UINT i = 0; i < 256; ++i)
            normal[i] = i * step;
        UINT* const leftAlone = reinterpret_cast<UINT*>(static_cast<uintptr_t>(0xFFFFFFFF));
        return std::to_string(Export<BOOL(WINAPI*)(HMGR, UINT, UINT*, UINT*)>("WTMgrCsrPressureResponse")(
            manager, cursor, normal, leftAlone));
    }
    return "unknown " + verb;
}

std::string Run(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "load")
        return qor::test::LoadWintabLibrary(g_library);
    if (verb == "pid")
        return std::to_string(GetCurrentProcessId());
    if (verb == "counts")
        return std::to_string(qor::test::OwnHandleCount()) + " " + std::to_string(qor::test::OwnThreadCount()) + " " +
               std::to_string(qor::test::CommittedPrivateBytes()) + " " + std::to_string(qor::test::MappedViewBytes());
    if (verb == "handle-kinds")
        return qor::test::OwnHandleKinds();
    if (!g_library)
        return "error not loaded";
    if (verb == "window") {
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        CloseHandle(CreateThread(nullptr, 0, WindowThread, ready, 0, nullptr));
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
        return std::to_string(reinterpret_cast<uintptr_t>(g_window));
    }
    if (verb == "open")
        return Open(in);
    if (verb == "get") {
        std::string entry;
        in >> entry;
        const HCTX context = ContextArgument(in);
        LOGCONTEXTA record = {};
        const BOOL result = GetRecord(entry, context, record);
        return std::to_string(result) + " " + qor::test::Hex(&record, sizeof record);
    }
    if (verb == "set")
        return Set(in);
    if (verb == "enable" || verb == "overlap") {
        const HCTX context = ContextArgument(in);
        int flag = 0;
        in >> flag;
        return std::to_string(Export<BOOL(WINAPI*)(HCTX, BOOL)>(verb == "enable" ? "WTEnable" : "WTOverlap")(context, flag));
    }
    if (verb == "close")
        return std::to_string(Export<BOOL(WINAPI*)(HCTX)>("WTClose")(ContextArgument(in)));
    if (verb == "save")
        return std::to_string(Export<BOOL(WINAPI*)(HCTX, LPVOID)>("WTSave")(ContextArgument(in), g_saveBlock));
    if (verb == "restore") {
        int enable = 1;
        in >> enable;
        return HandleText(Export<HCTX(WINAPI*)(HWND, LPVOID, BOOL)>("WTRestore")(g_window, g_saveBlock, enable));
    }
    if (verb == "packet" || verb == "packets")
        return ReadPackets(verb, in);
    if (verb == "wait")
        return Wait(in);
    if (verb == "messages")
        return Messages();
    if (verb == "info") {
        UINT category = 0, index = 0;
        in >> category >> index;
        std::vector<unsigned char> output(4096);
        const UINT result = Export<UINT(WINAPI*)(UINT, UINT, LPVOID)>("WTInfoA")(category, index, output.data());
        return std::to_string(result) + " " + qor::test::Hex(output.data(), result);
    }
    return Manager(verb, in);
}

}  // namespace

int main()
{
    return qor::test::ServeCommandLines(Run);
}
