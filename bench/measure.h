// How long one operation takes: it runs in batches long enough for the clock, and the median
// batch counts, so that a batch slowed by something else on the machine does not.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace qor::bench {

inline constexpr std::size_t kBatches = 5;

// Nanoseconds per call of `operation`; nothing as soon as one call answers false.
std::optional<double> NanosecondsPerCall(const std::function<bool()>& operation);

}  // namespace qor::bench
