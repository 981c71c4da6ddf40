// What the trace call sites cost while tracing is off: the same WTInfoA of a 2-byte item through
// Qor_Tablet.dll and through the build without trace call sites (untraced\Qor_Tablet.dll beside
// this program, built by script/bench), timed in alternate batches against one service partner.
// Each batch runs in a fresh process that connects with an untimed first call: two libraries of
// one name cannot share a process (each would take the other's channel), and a process of its
// own for each batch leaves neither library a process placed better than the other's.
#pragma once

#include <cstdint>

#include "bench/channel_cost.h"
#include "bench/measure.h"

namespace qor::bench {

inline constexpr const char* kTracedBatchRole = "--traced-batch";
inline constexpr const char* kUntracedBatchRole = "--untraced-batch";

struct TraceCost {
    ChannelRun run = ChannelRun::Failed;
    bool untracedMissing = false;  // the build without trace call sites is not beside this program
    SideBySide calls{};           // first: with the trace call sites, second: without
};

TraceCost MeasureTraceCost();

// The batch process: loads its library, makes the calls the parent asked for and leaves the
// seconds they took in the shared block.
int RunCallBatch(std::uint32_t parentPid, bool untraced);

}  // namespace qor::bench
