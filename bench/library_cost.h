// What an application's calls cost through the real library, from this process through
// Qor_Tablet.dll to a service partner and back: WTInfoA of a 2-byte item (IFC_SPECVERSION), the
// commonest call, and of a whole device record (WTI_DEVICES), one of the dearest.
#pragma once

#include "bench/channel_cost.h"
#include "bench/measure.h"

namespace qor::bench {

// Each call timed in batches that alternate with a bare round trip's, under the same machine
// load: its ratio is the median of the batches' call / round trip.
struct LibraryCost {
    ChannelRun run = ChannelRun::Failed;
    SideBySide item{};
    SideBySide device{};
};

LibraryCost MeasureLibraryInfo();

}  // namespace qor::bench
