#include "bench/library_cost.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "bench/round_trip.h"
#include "include/wintab.h"

namespace qor::bench {
namespace {

using WTInfoFunction = UINT(WINAPI*)(UINT, UINT, LPVOID);
constexpr UINT kVersionSize = 2;

// The library beside this program, as an application next to it would load it.
bool MeasureLoadedLibrary(LibraryCost& cost)
{
    const HMODULE library = LoadLibraryW(L"Qor_Tablet.dll");
    if (library == nullptr)
        return false;
    const auto info = reinterpret_cast<WTInfoFunction>(reinterpret_cast<void*>(GetProcAddress(library, "WTInfoA")));
    bool measured = false;
    if (info != nullptr) {
        std::uint16_t version = 0;
        // Any other return size counts as a failed call and ends the measurement.
        const auto item = [&] { return info(WTI_INTERFACE, IFC_SPECVERSION, &version) == kVersionSize; };
        // The size query answers a bound (a string item counts its longest), the call what it wrote.
        const UINT deviceBound = info(WTI_DEVICES, 0, nullptr);
        std::vector<std::uint8_t> record(deviceBound);
        const auto device = [&] {
            // Without a device the bound is 0; this then answers false, and the library run fails
            // as a whole.
            const UINT written = deviceBound == 0 ? 0 : info(WTI_DEVICES, 0, record.data());
            return written != 0 && written <= deviceBound;
        };
        measured = WithRoundTrip([&](const std::function<bool()>& roundTrip) {
            const std::optional<SideBySide> itemCost = NanosecondsSideBySide(item, roundTrip);
            const std::optional<SideBySide> deviceCost = itemCost ? NanosecondsSideBySide(device, roundTrip) : std::nullopt;
            if (!deviceCost)
                return false;
            // Stored only once both comparisons succeeded, so a failed run leaves no half-filled
            // costs.
            cost.item = *itemCost;
            cost.device = *deviceCost;
            return true;
        });
    }
    // Comes after WithRoundTrip has returned, because the lambdas call into the library.
    FreeLibrary(library);
    return measured;
}

}  // namespace

LibraryCost MeasureLibraryInfo()
{
    LibraryCost cost;
    cost.run = WithServicePartner([&] { return MeasureLoadedLibrary(cost); });
    return cost;
}

}  // namespace qor::bench
