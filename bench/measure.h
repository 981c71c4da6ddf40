// How long one operation takes: it runs in batches long enough for the clock, and the median
// batch counts, so that a batch slowed by something else on the machine does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace qor::bench {

inline constexpr std::size_t kBatches = 5;
// A comparison of two operations has more: the ratio of a pair moves with the machine's load.
inline constexpr std::size_t kPairedBatches = 11;

// Nanoseconds per call of `operation`; nothing as soon as one call answers false.
std::optional<double> NanosecondsPerCall(const std::function<bool()>& operation);

// Two operations timed in alternate batches, so that what else runs on the machine weighs on both
// alike: the median nanoseconds per call of each, and the median of their batch-by-batch ratios.
struct SideBySide {
    double firstNs;
    double secondNs;
    double ratio;  // first / second
};
std::optional<SideBySide> NanosecondsSideBySide(const std::function<bool()>& first,
                                                const std::function<bool()>& second);

// An operation that times a batch of `calls` calls itself (in another process, say) and answers
// the seconds they took; nothing when a call failed.
using TimedBatch = std::function<std::optional<double>(std::uint64_t calls)>;
// As above, for two such operations, over `pairs` alternate batches.
std::optional<SideBySide> BatchesSideBySide(const TimedBatch& first, const TimedBatch& second,
                                            std::size_t pairs = kPairedBatches);

}  // namespace qor::bench
