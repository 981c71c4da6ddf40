// What an application's commonest call costs through the real library: WTInfoA of a 2-byte item
// (IFC_SPECVERSION), from this process through Qor_Tablet.dll to a service partner and back.
#pragma once

#include "bench/channel_cost.h"

namespace qor::bench {

// The call timed in batches that alternate with a bare round trip's, under the same machine load.
struct LibraryCost {
    ChannelRun run = ChannelRun::Failed;
    double nanoseconds = 0;
    double roundTripNs = 0;
    double ratio = 0;  // the median of the batches' call / round trip
};

LibraryCost MeasureLibraryInfo();

}  // namespace qor::bench
