/*
 * Turns an operation into batches, finds out how many calls fill one, and reduces the batches to
 * medians. Both the single and the paired measurement first calibrate with CallsPerBatch and then
 * keep that call count for every batch. A failed call comes back as an empty optional through each
 * layer and ends the measurement.
 */
#include "bench/measure.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <vector>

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

// Keeps a reference to the operation, so the returned batch must not outlive it.
TimedBatch InThisProcess(const std::function<bool()>& operation)
{
    return [&operation](std::uint64_t calls) -> std::optional<double> {
        const double start = Seconds();
        for (std::uint64_t n = 0; n < calls; ++n)
            if (!operation())
                return std::nullopt;
        return Seconds() - start;
    };
}

// Doubles the calls until a batch is long enough to time, then scales them to a batch's length.
// The doubling also warms the caches and the partner up before anything counts.
std::optional<std::uint64_t> CallsPerBatch(const TimedBatch& batch)
{
    for (std::uint64_t calls = 1;; calls *= 2) {
        const std::optional<double> seconds = batch(calls);
        if (!seconds)
            return std::nullopt;
        // The cap ends the doubling for operations too quick to reach the calibration time.
        if (*seconds >= kCalibrationSeconds || calls >= kMaxCalls) {
            // If 1024 calls took 0.03 s, a batch gets 1024 * 0.12 / 0.03 = 4096. The floor of 1e-9
            // avoids dividing by zero, and the clamp gives an operation of a second or more its
            // one call.
            const double scaled = static_cast<double>(calls) * kBatchSeconds / std::max(*seconds, 1e-9);
            return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(scaled), 1, kMaxCalls);
        }
    }
}

std::optional<double> NanosecondsPerBatchCall(const TimedBatch& batch, std::uint64_t calls)
{
    const std::optional<double> seconds = batch(calls);
    if (!seconds)
        return std::nullopt;
    return *seconds * 1e9 / static_cast<double>(calls);
}

// With an even count this is the upper of the two middle values. The list must not be empty.
double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

}  // namespace

std::optional<double> NanosecondsPerCall(const std::function<bool()>& operation)
{
    const TimedBatch batch = InThisProcess(operation);
    const std::optional<std::uint64_t> calls = CallsPerBatch(batch);
    if (!calls)
        return std::nullopt;
    std::vector<double> perCall(kBatches);
    for (double& nanoseconds : perCall) {
        const std::optional<double> measured = NanosecondsPerBatchCall(batch, *calls);
        if (!measured)
            return std::nullopt;
        nanoseconds = *measured;
    }
    return Median(perCall);
}

// Calibrates each operation by itself, so that a quick and a slow one get batches of similar
// length. Zero pairs are refused because Median needs a value.
std::optional<SideBySide> BatchesSideBySide(const TimedBatch& first, const TimedBatch& second, std::size_t pairs)
{
    const std::optional<std::uint64_t> firstCalls = CallsPerBatch(first);
    const std::optional<std::uint64_t> secondCalls = firstCalls ? CallsPerBatch(second) : std::nullopt;
    if (!secondCalls || pairs == 0)
        return std::nullopt;
    std::vector<double> firstNs(pairs), secondNs(pairs), ratios(pairs);
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        // Every other pair the second goes first, so that neither gains from its place.
        const bool firstLeads = pair % 2 == 0;
        std::optional<double> a, b;
        if (firstLeads)
            a = NanosecondsPerBatchCall(first, *firstCalls);
        // Runs second in a leading pair and only if the first batch succeeded; in the other pairs
        // it runs first.
        if (!firstLeads || a)
            b = NanosecondsPerBatchCall(second, *secondCalls);
        if (!firstLeads && b)
            a = NanosecondsPerBatchCall(first, *firstCalls);
        if (!a || !b)
            return std::nullopt;
        firstNs[pair] = *a;
        secondNs[pair] = *b;
        ratios[pair] = *a / *b;
    }
    // The median ratio is not the ratio of the medians. Pairs of 10/5, 30/10 and 12/8 ns give
    // ratios 2, 3 and 1.5, so 2 is reported, although the medians 12 and 8 would give 1.5.
    return SideBySide{Median(firstNs), Median(secondNs), Median(ratios)};
}

std::optional<SideBySide> NanosecondsSideBySide(const std::function<bool()>& first,
                                                const std::function<bool()>& second)
{
    return BatchesSideBySide(InThisProcess(first), InThisProcess(second));
}

}  // namespace qor::bench
