// The input is a stroke script, as tablet-sim's play command reads it.
//
// A refusal names its line; a script that is taken gives, at every line and between each two,
// readings whose positions, pressures and angles lie between the two lines' values and whose
// other words are the earlier line's. The readings are then played into the built-in tablet with
// an open context, as play does.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "diag/trace.h"
#include "service/sim/stroke_script.h"
#include "tests/fuzz/service_exchange.h"

namespace {

using qor::fuzz::Check;
using qor::service::PenSample;
using qor::sim::StrokeKey;
using qor::sim::StrokeScript;

// Beyond that many lines, the readings of the first ones stand for the rest.
constexpr std::size_t kLinesPlayed = 64;

template <class T>
void CheckBetween(T value, T from, T to)
{
    Check(value >= std::min(from, to) && value <= std::max(from, to));
}

void CheckStraightLine(const PenSample& sample, const PenSample& from, const PenSample& to)
{
    for (auto field : {&PenSample::x, &PenSample::y, &PenSample::z, &PenSample::azimuth, &PenSample::altitude,
                       &PenSample::twist, &PenSample::pitch, &PenSample::roll, &PenSample::yaw})
        CheckBetween(sample.*field, from.*field, to.*field);
    for (auto field : {&PenSample::pressure, &PenSample::tangentPressure})
        CheckBetween(sample.*field, from.*field, to.*field);
    Check(sample.tablet == from.tablet && sample.slot == from.slot && sample.buttons == from.buttons &&
          sample.inProximity == from.inProximity);
}

// The readings at each line's time, halfway to the next and just before it, checked on the way.
std::vector<PenSample> Readings(const StrokeScript& script)
{
    std::vector<PenSample> readings;
    const std::size_t lines = std::min(script.keys.size(), kLinesPlayed);
    for (std::size_t n = 0; n < lines; ++n) {
        const StrokeKey& key = script.keys[n];
        if (n + 1 < script.keys.size() && script.keys[n + 1].at == key.at)
            continue;  // the last line of a time stands for it
        readings.push_back(qor::sim::SampleAt(script, key.at));
        if (n + 1 == script.keys.size())
            break;
        const StrokeKey& next = script.keys[n + 1];
        const auto halfway = static_cast<std::uint32_t>(key.at + (std::uint64_t{next.at} - key.at) / 2);
        for (const std::uint32_t at : {halfway, next.at - 1}) {
            if (at == key.at)
                continue;
            readings.push_back(qor::sim::SampleAt(script, at));
            CheckStraightLine(readings.back(), key.sample, next.sample);
        }
    }
    return readings;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qor::SetDebugTraceOn(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = qor::sim::ParseStroke(text);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        Check(error->starts_with("line ") || *error == "the script has no readings");
        return 0;
    }
    const StrokeScript& script = std::get<StrokeScript>(parsed);
    Check(!script.keys.empty());
    Check(std::ranges::is_sorted(script.keys, {}, &StrokeKey::at));
    const std::vector<PenSample> readings = Readings(script);

    qor::fuzz::ServiceExchange service(qor::fuzz::DefaultConfig());
    Check(service.OpenContext(0) != 0);
    for (const PenSample& reading : readings) {
        if (service.Pen(reading) != qor::service::PenResult::Delivered)
            break;
    }
    return 0;
}
