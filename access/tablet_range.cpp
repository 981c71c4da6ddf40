#include "access/tablet_range.h"

#include <algorithm>

#include "access/device_counts.h"
#include "access/handles.h"

TabletRange AllTabletIndices() { return {0, std::min(GetNumTablets(0), kMostTabletIndices)}; }

TabletRange HandleTabletIndices(std::uint32_t handle)
{
    if (SpansAllTablets(handle))
        return AllTabletIndices();
    const std::int32_t index = GetTabletIndexFromSystemID(GetHCtxTabletIndex(handle));
    return index == -1 ? TabletRange{} : TabletRange{index, 1};
}
