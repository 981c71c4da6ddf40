// An application for the queue tests: loads Qor_Tablet.dll and carries out one command per line
// of its standard input, answering each with one line. Handles and counts are decimal.
//
//   open PKTDATA [TABLET]     WTOpenA, enabled, of the default context (of the tablet of system ID
//                             TABLET, when given)
//                             with this packet layout, every item in its move mask and no messages,
//                             on a window of its own: the handle
//   get HCTX N BYTES          WTPacketsGet into a guarded buffer of BYTES: "RESULT HEX" (the BYTES
//                             bytes), then " overrun" when a byte after them changed
//   peek HCTX N BYTES         WTPacketsPeek, answered as get is
//   packet HCTX SERIAL BYTES  WTPacket, answered as get is
//   dataget HCTX BEGIN END N BYTES / datapeek ...   WTDataGet / WTDataPeek, answered as get is with
//                             the count of packets copied as RESULT
//   bounds HCTX               WTQueuePacketsEx: "RESULT OLDEST NEWEST"
//   size HCTX / setsize HCTX N   WTQueueSizeGet / WTQueueSizeSet: "RESULT"
//   race HCTX N SIZE AT       two threads read with WTPacketsGet(N) at once until the queue is
//                             empty: "COUNT1 COUNT2 SERIALS…", the 32-bit serials at offset AT of
//                             SIZE-byte packets, both threads' together in ascending order
//   eventex ...               as link_client's
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "include/wintab.h"
#include "tests/support/client_requests.h"

namespace {

constexpr unsigned char kGuard = 0xEE;
constexpr size_t kGuardBytes = 256;

HMODULE g_library = nullptr;

template <class Function>
Function* Entry(const char* name)
{
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(g_library, name)));
}

HCTX__* Handle(unsigned long value) { return reinterpret_cast<HCTX__*>(static_cast<uintptr_t>(value)); }

// The library bounds its reads by the layout it was given, so the queue is opened through it.
std::string Open(std::istream& words)
{
    unsigned long data = 0, tablet = 0;
    words >> data;
    const UINT category = words >> tablet ? WTI_DDCTXS + tablet : WTI_DEFCONTEXT;
    LOGCONTEXTA record = {};
    if (Entry<UINT WINAPI(UINT, UINT, LPVOID)>("WTInfoA")(category, 0, &record) != sizeof record)
        return "error default context";
    record.lcOptions = 0;
    record.lcPktData = data;
    record.lcPktMode = 0;
    record.lcMoveMask = 0xFFFFFFFF;
    static const HWND window = CreateWindowExW(0, L"STATIC", L"queue_client", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                               nullptr, nullptr);
    const HCTX opened = Entry<HCTX WINAPI(HWND, LPLOGCONTEXTA, BOOL)>("WTOpenA")(window, &record, TRUE);
    return std::to_string(reinterpret_cast<uintptr_t>(opened));
}

// The call's result and the guarded buffer it wrote into.
std::string Guarded(size_t bytes, int (*call)(void* buffer, void* context), void* context)
{
    std::vector<unsigned char> buffer(bytes + kGuardBytes, kGuard);
    const int result = call(buffer.data(), context);
    std::string reply = std::to_string(result) + " " + qor::test::Hex(buffer.data(), bytes);
    if (std::any_of(buffer.begin() + static_cast<std::ptrdiff_t>(bytes), buffer.end(), [](unsigned char b) { return b != kGuard; }))
        reply += " overrun";
    return reply;
}

using PacketsGet = int WINAPI(HCTX__*, int, void*);
using Packet = BOOL WINAPI(HCTX__*, UINT, void*);
using DataGet = int WINAPI(HCTX__*, UINT, UINT, int, void*, int*);

// A packet read's words after its verb: the handle, then its serials and its count as the verb
// takes them; the buffer's bytes come last.
struct Read {
    HCTX__* context = nullptr;
    unsigned long begin = 0;
    unsigned long end = 0;
    unsigned long count = 0;
};

int DataRead(const char* name, const Read& r, void* buffer)
{
    int copied = 0;
    Entry<DataGet>(name)(r.context, r.begin, r.end, static_cast<int>(r.count), buffer, &copied);
    return copied;
}

// What a read verb takes between the handle and the bytes.
enum class ReadWords { Count, Serial, RangeAndCount };

struct ReadVerb {
    const char* verb;
    ReadWords words;
    int (*call)(void* buffer, void* read);
};

const ReadVerb kReads[] = {
    {"get", ReadWords::Count,
     [](void* buffer, void* r) {
         const auto& read = *static_cast<Read*>(r);
         return Entry<PacketsGet>("WTPacketsGet")(read.context, static_cast<int>(read.count), buffer);
     }},
    {"peek", ReadWords::Count,
     [](void* buffer, void* r) {
         const auto& read = *static_cast<Read*>(r);
         return Entry<PacketsGet>("WTPacketsPeek")(read.context, static_cast<int>(read.count), buffer);
     }},
    {"packet", ReadWords::Serial,
     [](void* buffer, void* r) {
         const auto& read = *static_cast<Read*>(r);
         return static_cast<int>(Entry<Packet>("WTPacket")(read.context, static_cast<UINT>(read.begin), buffer));
     }},
    {"dataget", ReadWords::RangeAndCount,
     [](void* buffer, void* r) { return DataRead("WTDataGet", *static_cast<Read*>(r), buffer); }},
    {"datapeek", ReadWords::RangeAndCount,
     [](void* buffer, void* r) { return DataRead("WTDataPeek", *static_cast<Read*>(r), buffer); }},
};

std::string GuardedRead(const ReadVerb& verb, std::istream& words)
{
    unsigned long handle = 0, bytes = 0;
    Read read;
    words >> handle;
    read.context = Handle(handle);
    switch (verb.words) {
    case ReadWords::Count: words >> read.count; break;
    case ReadWords::Serial: words >> read.begin; break;
    case ReadWords::RangeAndCount: words >> read.begin >> read.end >> read.count; break;
    }
    words >> bytes;
    return Guarded(bytes, verb.call, &read);
}

std::string Race(std::istream& words)
{
    unsigned long handle = 0, most = 0, size = 0, at = 0;
    words >> handle >> most >> size >> at;
    const auto get = Entry<PacketsGet>("WTPacketsGet");
    const HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<unsigned long> serials[2];
    const auto reader = [&](std::vector<unsigned long>& got) {
        WaitForSingleObject(start, INFINITE);
        std::vector<unsigned char> packets(most * size);
        for (int n; (n = get(Handle(handle), static_cast<int>(most), packets.data())) > 0;) {
            for (int i = 0; i < n; ++i) {
                unsigned long serial = 0;
                std::memcpy(&serial, packets.data() + i * size + at, 4);
                got.push_back(serial);
            }
        }
    };
    std::thread first(reader, std::ref(serials[0]));
    std::thread second(reader, std::ref(serials[1]));
    SetEvent(start);
    first.join();
    second.join();
    CloseHandle(start);
    std::vector<unsigned long> all = serials[0];
    all.insert(all.end(), serials[1].begin(), serials[1].end());
    std::sort(all.begin(), all.end());
    std::string reply = std::to_string(serials[0].size()) + " " + std::to_string(serials[1].size());
    for (const unsigned long serial : all)
        reply += " " + std::to_string(serial);
    return reply;
}

std::string Run(const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "load")
        return qor::test::LoadWintabLibrary(g_library);
    if (!g_library)
        return "error not loaded";
    for (const ReadVerb& read : kReads) {
        if (verb == read.verb)
            return GuardedRead(read, in);
    }
    unsigned long handle = 0, number = 0;
    if (verb == "bounds") {
        in >> handle;
        UINT oldest = 0, newest = 0;
        const BOOL result = Entry<BOOL WINAPI(HCTX__*, UINT*, UINT*)>("WTQueuePacketsEx")(Handle(handle), &oldest, &newest);
        return std::to_string(result) + " " + std::to_string(oldest) + " " + std::to_string(newest);
    }
    if (verb == "size") {
        in >> handle;
        return std::to_string(Entry<int WINAPI(HCTX__*)>("WTQueueSizeGet")(Handle(handle)));
    }
    if (verb == "setsize") {
        in >> handle >> number;
        return std::to_string(Entry<BOOL WINAPI(HCTX__*, int)>("WTQueueSizeSet")(Handle(handle), static_cast<int>(number)));
    }
    if (verb == "race")
        return Race(in);
    if (verb == "open")
        return Open(in);
    if (verb == "eventex")
        return qor::test::CallOrvEventEx(g_library, in);
    return "unknown " + verb;
}

}  // namespace

int main()
{
    return qor::test::ServeCommandLines(Run);
}
