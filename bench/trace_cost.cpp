#include "bench/trace_cost.h"

#include <windows.h>

#include <string>

#include "bench/clock.h"
#include "include/wintab.h"

namespace qor::bench {
namespace {

using WTPacketsGetFunction = int(WINAPI*)(HCTX, int, LPVOID);

// More pairs than other comparisons: the difference looked for is a fraction of a per cent.
constexpr std::size_t kPairs = 21;
constexpr int kWarmUpCalls = 1000;

// Beside this program: Qor_Tablet.dll, or the build without trace call sites in untraced\.
std::wstring LibraryPath(bool untraced)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return {};
    std::wstring folder(path, length);
    folder.resize(folder.find_last_of(L'\\') + 1);
    return folder + (untraced ? L"untraced\\Qor_Tablet.dll" : L"Qor_Tablet.dll");
}

// One batch of `calls` calls through the build at `path`, loaded for the batch.
std::optional<double> BatchThrough(const std::wstring& path, std::uint64_t calls)
{
    const HMODULE library = LoadLibraryW(path.c_str());
    if (library == nullptr)
        return std::nullopt;
    const auto get = reinterpret_cast<WTPacketsGetFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "WTPacketsGet")));
    std::optional<double> seconds;
    if (get != nullptr) {
        char packet[64];
        bool refused = true;
        for (int n = 0; n < kWarmUpCalls && refused; ++n)
            refused = get(nullptr, 1, packet) == 0;
        const double start = Seconds();
        for (std::uint64_t n = 0; n < calls && refused; ++n)
            refused = get(nullptr, 1, packet) == 0;
        if (refused)
            seconds = Seconds() - start;
    }
    FreeLibrary(library);
    return seconds;
}

}  // namespace

TraceCost MeasureTraceCost()
{
    TraceCost cost;
    const std::wstring traced = LibraryPath(false);
    const std::wstring untraced = LibraryPath(true);
    if (GetFileAttributesW(untraced.c_str()) == INVALID_FILE_ATTRIBUTES) {
        cost.untracedMissing = true;
        return cost;
    }
    cost.calls = BatchesSideBySide([&](std::uint64_t n) { return BatchThrough(traced, n); },
                                   [&](std::uint64_t n) { return BatchThrough(untraced, n); }, kPairs);
    return cost;
}

}  // namespace qor::bench
