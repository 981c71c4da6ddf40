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

std::optional<double> NanosecondsPerBatchCall(const std::function<bool()>& operation, std::uint64_t calls)
{
    const std::optional<double> seconds = SecondsForCalls(operation, calls);
    if (!seconds)
        return std::nullopt;
    return *seconds * 1e9 / static_cast<double>(calls);
}

template <std::size_t N>
double Median(std::array<double, N> values)
{
    std::nth_element(values.begin(), values.begin() + N / 2, values.end());
    return values[N / 2];
}

}  // namespace

std::optional<double> NanosecondsPerCall(const std::function<bool()>& operation)
{
    const std::optional<std::uint64_t> calls = CallsPerBatch(operation);
    if (!calls)
        return std::nullopt;
    std::array<double, kBatches> perCall{};
    for (double& batch : perCall) {
        const std::optional<double> nanoseconds = NanosecondsPerBatchCall(operation, *calls);
        if (!nanoseconds)
            return std::nullopt;
        batch = *nanoseconds;
    }
    return Median(perCall);
}

std::optional<SideBySide> NanosecondsSideBySide(const std::function<bool()>& first,
                                                const std::function<bool()>& second)
{
    const std::optional<std::uint64_t> firstCalls = CallsPerBatch(first);
    const std::optional<std::uint64_t> secondCalls = firstCalls ? CallsPerBatch(second) : std::nullopt;
    if (!secondCalls)
        return std::nullopt;
    std::array<double, kPairedBatches> firstNs{}, secondNs{}, ratios{};
    for (std::size_t batch = 0; batch < kPairedBatches; ++batch) {
        const std::optional<double> a = NanosecondsPerBatchCall(first, *firstCalls);
        const std::optional<double> b = a ? NanosecondsPerBatchCall(second, *secondCalls) : std::nullopt;
        if (!b)
            return std::nullopt;
        firstNs[batch] = *a;
        secondNs[batch] = *b;
        ratios[batch] = *a / *b;
    }
    return SideBySide{Median(firstNs), Median(secondNs), Median(ratios)};
}

}  // namespace qor::bench
