#include "bench/first_call.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "bench/clock.h"
#include "bench/partner.h"
#include "bench/pen_partner.h"
#include "include/wintab.h"
#include "service/tablet_service.h"

namespace qor::bench {
namespace {

using service::UniqueHandle;
using WTInfoFunction = UINT(WINAPI*)(UINT, UINT, LPVOID);

constexpr int kProcesses = 15;
constexpr DWORD kProcessMs = 20000;
constexpr UINT kVersionSize = 2;

// The block the fresh process leaves its two times in, in performance-counter ticks.
struct Times {
    // Both are durations, not points in time.
    LONGLONG firstTicks;
    LONGLONG laterTicks;
};

// Takes a copy because nth_element reorders it. Of 15 values it picks index 7, the eighth
// smallest; the list must not be empty.
double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Filters by process id, so requests of other clients of the hosted service do not count.
std::uint32_t RequestsFrom(const service::RequestLog& log, std::uint32_t pid)
{
    const std::vector<service::RequestRecord> records = log.Records();
    return static_cast<std::uint32_t>(
        std::count_if(records.begin(), records.end(), [&](const auto& record) { return record.request.client == pid; }));
}

}  // namespace

FirstCallCost MeasureFirstCall()
{
    const UniqueHandle mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Times),
                                                  SharedObjectName(GetCurrentProcessId(), "first-call").c_str()));
    auto* times = mapping ? static_cast<volatile Times*>(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    if (times == nullptr)
        return {};
    service::TabletService service;
    FirstCallCost cost;
    switch (service.Start()) {
    case service::StartResult::Started:
        break;
    case service::StartResult::AlreadyRunning:
        cost.run = ChannelRun::ServiceRunning;
        [[fallthrough]];
    case service::StartResult::Failed:
        UnmapViewOfFile(const_cast<Times*>(times));
        return cost;
    }
    const double ticksPerNs = TicksPerSecond() / 1e9;
    std::vector<double> first, later;
    for (int n = 0; n < kProcesses; ++n) {
        const Partner process = Partner::Start(kFirstCallRole);
        if (!process || process.ExitCode(kProcessMs) != 0)
            break;
        first.push_back(static_cast<double>(times->firstTicks) / ticksPerNs);
        later.push_back(static_cast<double>(times->laterTicks) / ticksPerNs);
        // Every request of the process but the later call's.
        const std::uint32_t requests = RequestsFrom(service.Log(), GetProcessId(process.Process()));
        cost.requests = std::max(cost.requests, requests - std::min(requests, 1u));
        service.Log().Clear();
    }
    UnmapViewOfFile(const_cast<Times*>(times));
    if (first.size() != kProcesses)
        return {};
    cost.run = ChannelRun::Measured;
    cost.firstNs = Median(first);
    cost.laterNs = Median(later);
    return cost;
}

// Exits with 2 when the block cannot be opened, 1 when the library or an answer is missing, and 0
// when both calls answered.
int RunFirstCall(std::uint32_t parentPid)
{
    const UniqueHandle mapping(OpenFileMappingA(FILE_MAP_WRITE, FALSE, SharedObjectName(parentPid, "first-call").c_str()));
    auto* times = mapping ? static_cast<volatile Times*>(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    if (times == nullptr)
        return 2;
    const HMODULE library = LoadLibraryW(L"Qor_Tablet.dll");
    const auto info = library == nullptr ? nullptr
                                         : reinterpret_cast<WTInfoFunction>(
                                               reinterpret_cast<void*>(GetProcAddress(library, "WTInfoA")));
    bool answered = false;
    if (info != nullptr) {
        std::uint16_t version = 0;
        const std::int64_t start = Now();
        answered = info(WTI_INTERFACE, IFC_SPECVERSION, &version) == kVersionSize;
        // One reading ends the first call and starts the second, so no time between them is lost.
        const std::int64_t between = Now();
        // The call stands left of the && so that it is made even when the first one failed.
        answered = info(WTI_INTERFACE, IFC_SPECVERSION, &version) == kVersionSize && answered;
        const std::int64_t end = Now();
        times->firstTicks = between - start;
        times->laterTicks = end - between;
    }
    if (library != nullptr)
        FreeLibrary(library);
    UnmapViewOfFile(const_cast<Times*>(times));
    return answered ? 0 : 1;
}

}  // namespace qor::bench
