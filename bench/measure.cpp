#include "bench/measure.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace qor::bench {
namespace {

constexpr double kBatchSeconds = 0.12;
constexpr double kCalibrationSeconds = 0.02;  // long enough to scale a batch from
constexpr std::uint64_t kMaxCalls = std::uint64_t{1} << 24;

double Seconds()
{
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::optional<double> SecondsForCalls(const std::function<bool()>& operation, std::uint64_t calls)
{
    const double start = Seconds();
    for (std::uint64_t n = 0; n < calls; ++n)
        if (!operation())
            return std::nullopt;
    return Seconds() - start;
}

// Doubles the calls until a batch is long enough to time, then scales them to a batch's length.
// The doubling also warms the caches and the partner up before anything counts.
std::optional<std::uint64_t> CallsPerBatch(const std::function<bool()>& operation)
{
    for (std::uint64_t calls = 1;; calls *= 2) {
        const std::optional<double> seconds = SecondsForCalls(operation, calls);
        if (!seconds)
            return std::nullopt;
        if (*seconds >= kCalibrationSeconds || calls >= kMaxCalls) {
            const double scaled = static_cast<double>(calls) * kBatchSeconds / std::max(*seconds, 1e-9);
            return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(scaled), 1, kMaxCalls);
        }
    }
}

}  // namespace

std::optional<double> NanosecondsPerCall(const std::function<bool()>& operation)
{
    const std::optional<std::uint64_t> calls = CallsPerBatch(operation);
    if (!calls)
        return std::nullopt;
    std::array<double, kBatches> perCall{};
    for (double& batch : perCall) {
        const std::optional<double> seconds = SecondsForCalls(operation, *calls);
        if (!seconds)
            return std::nullopt;
        batch = *seconds * 1e9 / static_cast<double>(*calls);
    }
    std::nth_element(perCall.begin(), perCall.begin() + kBatches / 2, perCall.end());
    return perCall[kBatches / 2];
}

}  // namespace qor::bench
