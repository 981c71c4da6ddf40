// tablet-sim's own share of pen input, in this process: a sample into the model up to its
// WT_PACKET notification ready to go, and the exchange thread's step for a WTPacketsGet of
// kReadPackets packets (the queue filled again before each step).
#pragma once

#include <optional>

namespace qor::bench {

// The median nanoseconds of one sample: the packet queued and the notification's settings
// archive made, as TabletService::Pen does before it signals the client. Nothing when the
// context could not be set up or a sample raised no WT_PACKET.
std::optional<double> MeasurePenStep();

// The median step in nanoseconds; nothing when the context could not be set up or a read did
// not bring kReadPackets packets.
std::optional<double> MeasureQueueStep();

}  // namespace qor::bench
