/*
 * Samples a script at a steady period and feeds each reading to the service, sleeping on the
 * caller's thread in between. The period is worked out once, from the packet rate of the tablet in
 * the first line, and the first refused reading ends the play.
 */
#include "service/sim/stroke_player.h"

#include <windows.h>

#include <chrono>
#include <thread>

namespace qor::sim {
namespace {

constexpr std::uint16_t kFallbackRate = 100;

// Readings per second of the tablet the script starts on.
std::uint16_t PacketRate(service::TabletService& service, std::uint16_t tablet)
{
    const service::Answer answer = service.GetValue(
        {{kAddressByValue, EObjectIDTablet, tablet, {}}, {kAddressByValue, EParameterIDPacketRate, 0, {}}});
    const bool usable = answer.status == kStatusSuccess && answer.data.size() == 2;
    // The low byte comes first, so the bytes 200 and 0 give 200 readings per second. Zero also
    // selects the fallback, because the caller divides by the rate.
    const auto rate = usable ? static_cast<std::uint16_t>(answer.data[0] | answer.data[1] << 8) : std::uint16_t{0};
    return rate != 0 ? rate : kFallbackRate;
}

}  // namespace

PlayOutcome PlayStroke(service::TabletService& service, const StrokeScript& script)
{
    using Clock = std::chrono::steady_clock;
    const std::chrono::microseconds period(1000000 / PacketRate(service, script.keys.front().sample.tablet));
    const std::chrono::milliseconds length(script.keys.back().at);
    const Clock::time_point start = Clock::now();
    const DWORD startTick = GetTickCount();
    PlayOutcome outcome;
    for (std::chrono::microseconds offset{0};; offset += period) {
        // The end always gets a reading of its own: at 100 per second a 25 ms script is read at 0,
        // 10, 20 and 25 ms.
        const bool last = offset >= length;
        const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(last ? length : offset);
        // Sleeping until a point counted from the start, not for one period, keeps late wake-ups
        // from adding up.
        std::this_thread::sleep_until(start + at);
        service::PenSample sample = SampleAt(script, static_cast<std::uint32_t>(at.count()));
        sample.time = startTick + static_cast<DWORD>(at.count());
        outcome.result = service.Pen(sample);
        if (outcome.result != service::PenResult::Delivered)
            return outcome;
        ++outcome.readings;
        if (last)
            return outcome;
    }
}

}  // namespace qor::sim
