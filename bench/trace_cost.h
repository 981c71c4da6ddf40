// What the trace call sites cost while tracing is off: the same cheap call through Qor_Tablet.dll
// and through the build without trace call sites (untraced\Qor_Tablet.dll beside this program,
// built by script/bench), timed in alternate batches in this process.
//
// The call is WTPacketsGet with a null context: the export's call frame, the argument checks and
// their trace call sites, and no exchange. A call that crosses to the service would bury the
// difference under the round trip's own spread, which is larger than the 1 % looked for. A
// library that never made a channel unloads completely, so each batch loads its build afresh
// and the two never meet in the process.
#pragma once

#include <optional>

#include "bench/measure.h"

namespace qor::bench {

struct TraceCost {
    bool untracedMissing = false;     // the build without trace call sites is not beside this program
    std::optional<SideBySide> calls;  // first: with the trace call sites, second: without
};

TraceCost MeasureTraceCost();

}  // namespace qor::bench
