// The first call of a fresh process: a program that has just loaded Qor_Tablet.dll asks one
// WTInfoA, which connects (the handshake), passes the version gate (one request) and asks its
// own request. Each run is a new process against a tablet service hosted here, whose request
// log shows how many exchanges the first call took.
#pragma once

#include <cstdint>

#include "bench/channel_cost.h"

namespace qor::bench {

inline constexpr const char* kFirstCallRole = "--first-call";

struct FirstCallCost {
    ChannelRun run = ChannelRun::Failed;
    double firstNs = 0;          // the first call, median over the processes
    double laterNs = 0;          // the call after it in the same process, median
    std::uint32_t requests = 0;  // requests the service saw for the first call (the most of any run)
};

FirstCallCost MeasureFirstCall();

// The fresh process: loads the library, times its first two calls into the shared block.
int RunFirstCall(std::uint32_t parentPid);

}  // namespace qor::bench
