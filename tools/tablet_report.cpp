// tablet_report: what a Wintab application learns through Qor_Tablet.dll about the tablet
// service it talks to: its versions, then its tablets with their names and axes. Loads the library beside itself, as an application would.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace {

using VersionFunction = BOOL(WINAPI*)(int kind, void* version);

struct VersionQuery {
    int kind;
    const char* what;
};

// OrvelaVersion's kinds: 2 the library, 256 its interface constant, 261 the service.
constexpr VersionQuery kVersions[] = {
    {2, "library version"},
    {256, "interface version"},
    {261, "service version"},
};

void PrintVersion(VersionFunction orvelaVersion, const VersionQuery& query)
{
    unsigned char record[8] = {};
    if (!orvelaVersion(query.kind, record)) {
        std::printf("%-18s unavailable\n", query.what);
        return;
    }
    std::printf("%-18s %u.%u.%u (stage %u, build %u)\n", query.what, record[0], record[1], record[2], record[3],
                record[4]);
}

// The service's own questions go through OrvEventEx: a command, a key chain in the library's key
// layout, and a buffer that takes the answer.
struct ChainKey {
    std::int32_t mode;
    std::int32_t identifier;
    std::uint32_t value;
    char emptyText[4];
    char* text;
    std::uint32_t textSize;
};
static_assert(sizeof(ChainKey) == 24);

using EventExFunction = UINT(WINAPI*)(UINT command, const void* keys, UINT size, void* buffer);

constexpr UINT kGet = 1;
constexpr std::int32_t kByValue = 0;
constexpr std::int32_t kByPosition = 3;
// Object and parameter ids of the service's vocabulary.
constexpr std::int32_t kSystem = 1, kTablet = 2, kTabletManager = 12;
constexpr std::int32_t kCount = 28, kName = 29, kDimensions = 92, kNormalPressure = 93, kTabletSystemId = 275;

struct Key {
    std::int32_t identifier;
    std::uint32_t value = 0;
    std::int32_t mode = kByValue;
};

// True when the service answered exactly `size` bytes (texts: at most `size`).
bool Ask(EventExFunction eventEx, std::initializer_list<Key> chain, UINT size, void* buffer, bool text = false)
{
    ChainKey keys[11] = {};
    std::size_t i = 0;
    for (const Key& key : chain)
        keys[i++] = {key.mode, key.identifier, key.value, {}, nullptr, 0};
    const UINT length = eventEx(kGet, keys, size, buffer);
    return length != 65535 && (text ? length <= size : length == size);
}

std::uint32_t Word(const unsigned char* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

constexpr const char* kUnits[] = {"", " per inch", " per centimetre", " per circle"};

// An AXIS: min, max, units, resolution (16.16).
void PrintAxis(const char* what, const unsigned char* axis)
{
    const auto min = static_cast<std::int32_t>(Word(axis));
    const auto max = static_cast<std::int32_t>(Word(axis + 4));
    const std::uint32_t units = Word(axis + 8);
    if (units == 255) {
        std::printf("  %-16s none\n", what);
        return;
    }
    std::printf("  %-16s %ld to %ld", what, static_cast<long>(min), static_cast<long>(max));
    if (units >= 1 && units <= 3)
        std::printf(", %.1f%s", Word(axis + 12) / 65536.0, kUnits[units]);
    std::printf("\n");
}

void PrintTablets(EventExFunction eventEx)
{
    unsigned char count[2] = {};
    if (!Ask(eventEx, {{kSystem}, {kCount, kTablet}}, sizeof count, count)) {
        std::printf("%-18s unavailable\n", "tablets");
        return;
    }
    std::printf("%-18s %u\n", "tablets", count[0] | count[1] << 8);
    for (std::uint32_t position = 0; position < static_cast<std::uint32_t>(count[0] | count[1] << 8); ++position) {
        unsigned char id[2] = {};
        if (!Ask(eventEx, {{kTablet, position, kByPosition}, {kTabletSystemId}}, sizeof id, id)) {
            std::printf("tablet at %-8lu unavailable\n", static_cast<unsigned long>(position));
            continue;
        }
        const std::uint32_t systemId = id[0] | id[1] << 8;
        char name[256] = {};
        Ask(eventEx, {{kTablet, systemId}, {kName}}, 255, name, true);
        std::printf("%-18s %s\n", ("tablet " + std::to_string(systemId)).c_str(), name);
        unsigned char axes[48] = {};
        if (Ask(eventEx, {{kTablet, systemId}, {kTabletManager}, {kDimensions}}, sizeof axes, axes)) {
            PrintAxis("x", axes);
            PrintAxis("y", axes + 16);
        }
        unsigned char pressure[16] = {};
        if (Ask(eventEx, {{kTablet, systemId}, {kNormalPressure}}, sizeof pressure, pressure))
            PrintAxis("pressure", pressure);
    }
}

}  // namespace

int main()
{
    HMODULE library = LoadLibraryW(L"Qor_Tablet.dll");
    if (!library) {
        std::printf("Qor_Tablet.dll could not be loaded (error %lu)\n", GetLastError());
        return 1;
    }
    const auto orvelaVersion =
        reinterpret_cast<VersionFunction>(reinterpret_cast<void*>(GetProcAddress(library, "OrvelaVersion")));
    std::printf("%-18s %s\n", "tablet service", orvelaVersion(512, nullptr) ? "running" : "not found");
    for (const auto& query : kVersions)
        PrintVersion(orvelaVersion, query);
    PrintTablets(reinterpret_cast<EventExFunction>(reinterpret_cast<void*>(GetProcAddress(library, "OrvEventEx"))));
    FreeLibrary(library);
    return 0;
}
