#include "bench/trace_cost.h"

#include <windows.h>

#include <string>

#include "bench/partner.h"
#include "info/wintab.h"

namespace qor::bench {
namespace {

using service::UniqueHandle;
using WTInfoFunction = UINT(WINAPI*)(UINT, UINT, LPVOID);

// Many more pairs than other comparisons: the difference looked for is a fraction of a per cent,
// and each batch's process is placed by the machine as it happens to be.
constexpr std::size_t kPairs = 41;
constexpr DWORD kBatchMs = 60000;
constexpr UINT kVersionSize = 2;

// The parent's word to a batch process, and its answer.
struct Batch {
    LONGLONG calls;
    double seconds;  // negative: a call failed
};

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

double Seconds()
{
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::optional<double> BatchInProcess(volatile Batch& batch, bool untraced, std::uint64_t calls)
{
    batch.calls = static_cast<LONGLONG>(calls);
    batch.seconds = -1;
    const Partner process = Partner::Start(untraced ? kUntracedBatchRole : kTracedBatchRole);
    if (!process || process.ExitCode(kBatchMs) != 0 || batch.seconds < 0)
        return std::nullopt;
    return batch.seconds;
}

}  // namespace

TraceCost MeasureTraceCost()
{
    TraceCost cost;
    if (GetFileAttributesW(LibraryPath(true).c_str()) == INVALID_FILE_ATTRIBUTES) {
        cost.untracedMissing = true;
        return cost;
    }
    const UniqueHandle mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Batch),
                                                  SharedObjectName(GetCurrentProcessId(), "call-batch").c_str()));
    auto* batch = mapping ? static_cast<volatile Batch*>(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    if (batch == nullptr)
        return cost;
    cost.run = WithServicePartner([&] {
        const std::optional<SideBySide> calls =
            BatchesSideBySide([&](std::uint64_t n) { return BatchInProcess(*batch, false, n); },
                              [&](std::uint64_t n) { return BatchInProcess(*batch, true, n); }, kPairs);
        if (calls)
            cost.calls = *calls;
        return calls.has_value();
    });
    UnmapViewOfFile(const_cast<Batch*>(batch));
    return cost;
}

int RunCallBatch(std::uint32_t parentPid, bool untraced)
{
    const UniqueHandle mapping(OpenFileMappingA(FILE_MAP_WRITE, FALSE, SharedObjectName(parentPid, "call-batch").c_str()));
    auto* batch = mapping ? static_cast<volatile Batch*>(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    if (batch == nullptr)
        return 2;
    const HMODULE library = LoadLibraryW(LibraryPath(untraced).c_str());
    const auto info = library == nullptr ? nullptr
                                         : reinterpret_cast<WTInfoFunction>(
                                               reinterpret_cast<void*>(GetProcAddress(library, "WTInfoA")));
    std::uint16_t version = 0;
    const auto call = [&] { return info(WTI_INTERFACE, IFC_SPECVERSION, &version) == kVersionSize; };
    int exitCode = 1;
    if (info != nullptr && call()) {
        const LONGLONG calls = batch->calls;
        const double start = Seconds();
        bool answered = true;
        for (LONGLONG n = 0; n < calls && answered; ++n)
            answered = call();
        batch->seconds = answered ? Seconds() - start : -1;
        exitCode = answered ? 0 : 1;
    }
    if (library != nullptr)
        FreeLibrary(library);
    UnmapViewOfFile(const_cast<Batch*>(batch));
    return exitCode;
}

}  // namespace qor::bench
