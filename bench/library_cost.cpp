#include "bench/library_cost.h"

#include <windows.h>

#include <cstdint>
#include <optional>

#include "bench/measure.h"
#include "bench/round_trip.h"
#include "info/wintab.h"

namespace qor::bench {
namespace {

using WTInfoFunction = UINT(WINAPI*)(UINT, UINT, LPVOID);
constexpr UINT kVersionSize = 2;

// The library beside this program, as an application next to it would load it.
std::optional<SideBySide> MeasureLoadedLibrary()
{
    const HMODULE library = LoadLibraryW(L"Qor_Tablet.dll");
    if (library == nullptr)
        return std::nullopt;
    const auto info = reinterpret_cast<WTInfoFunction>(reinterpret_cast<void*>(GetProcAddress(library, "WTInfoA")));
    std::optional<SideBySide> costs;
    if (info != nullptr) {
        std::uint16_t version = 0;
        const auto call = [&] { return info(WTI_INTERFACE, IFC_SPECVERSION, &version) == kVersionSize; };
        const bool measured = WithRoundTrip([&](const std::function<bool()>& roundTrip) {
            costs = NanosecondsSideBySide(call, roundTrip);
            return costs.has_value();
        });
        if (!measured)
            costs.reset();
    }
    FreeLibrary(library);
    return costs;
}

}  // namespace

LibraryCost MeasureLibraryInfo()
{
    LibraryCost cost;
    cost.run = WithServicePartner([&] {
        const std::optional<SideBySide> costs = MeasureLoadedLibrary();
        if (costs)
            cost = {ChannelRun::Measured, costs->firstNs, costs->secondNs, costs->ratio};
        return costs.has_value();
    });
    return cost;
}

}  // namespace qor::bench
