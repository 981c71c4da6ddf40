// The tablets an operation on a context handle goes over: every tablet for a handle with tablet
// field 0, else the one tablet the handle names; each copy is addressed by its per-tablet handle.
#pragma once

#include <cstdint>

#include "access/service_data.h"

// A handle's tablet field holds at most 31 system IDs: no range reaches further, whatever count
// the service gives.
inline constexpr std::uint32_t kMostTabletIndices = 32;

// Tablet indices first, first + 1, …, first + count − 1.
struct TabletRange {
    std::int32_t first = 0;
    std::uint32_t count = 0;
};

// The copy on the tablet with `systemId` of the context `handle` names.
constexpr std::uint32_t PerTabletHCtx(std::int32_t systemId, std::uint32_t handle)
{
    return ((static_cast<std::uint32_t>(systemId + 1) << 11) & 0xFFFF) | (handle & 0x7FF);
}

constexpr bool SpansAllTablets(std::uint32_t handle) { return ((handle >> 11) & 0x1F) == 0; }

// Indices 0 to GetNumTablets(0) − 1.
TabletRange AllTabletIndices();
// Every tablet for an all-tablets handle; else the index of the handle's tablet, or nothing when
// no tablet has its system ID.
TabletRange HandleTabletIndices(std::uint32_t handle);

// Calls visit(systemId) for each index of the range that the service names a tablet for, from
// the first index up (or from the last down); answers false when an index had no tablet or a
// visit answered false. Every index is visited whatever the others gave.
template <class Visit>
bool VisitTablets(const TabletRange& range, bool fromTheTop, Visit&& visit)
{
    bool all = true;
    for (std::uint32_t step = 0; step < range.count; ++step) {
        const std::uint32_t offset = fromTheTop ? range.count - 1 - step : step;
        const std::int32_t index = range.first + static_cast<std::int32_t>(offset);
        // An index the service does not answer for names no tablet: its −1 would address the
        // first tablet instead.
        const std::int32_t systemId = GetTabletSystemID(static_cast<std::uint32_t>(index));
        if (systemId == -1 || !visit(systemId))
            all = false;
    }
    return all;
}
