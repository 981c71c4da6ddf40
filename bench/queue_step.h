// tablet-sim's own share of a WTPacketsGet of kReadPackets packets: the exchange thread's step
// for that queue read, in this process, with the queue filled again before each step.
#pragma once

#include <optional>

namespace qor::bench {

// The median step in nanoseconds; nothing when the context could not be set up or a read did
// not bring kReadPackets packets.
std::optional<double> MeasureQueueStep();

}  // namespace qor::bench
