// tablet_report: what a Wintab application learns through Qor_Tablet.dll about the tablet
// service it talks to. Loads the library beside itself, as an application would.
#include <windows.h>

#include <cstdio>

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
    FreeLibrary(library);
    return 0;
}
