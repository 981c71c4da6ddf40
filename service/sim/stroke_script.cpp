/*
 * Reads stroke scripts into timed readings and works out the reading at any moment between them.
 * ParseStroke carries one reading from line to line and stores a copy of it per line; SampleAt
 * then finds the two lines around a time and blends them. The lookup relies on what the parser
 * guarantees: at least one line, with times that never go down.
 */
#include "service/sim/stroke_script.h"

#include <algorithm>

#include "service/sim/arguments.h"
#include "service/sim/sample_words.h"

namespace qor::sim {
namespace {

using service::PenSample;

// `part` of `whole` of the way from `from` to `to`, rounded towards `from`. The distance and the
// times each take up to 32 bits, so their product is not formed: the distance is split into
// whole steps and a remainder first.
template <class T>
T Between(T from, T to, std::uint64_t part, std::uint64_t whole)
{
    // 64 signed bits hold the distance between any two 32-bit values, signed or unsigned.
    const std::int64_t difference = static_cast<std::int64_t>(to) - static_cast<std::int64_t>(from);
    const std::uint64_t distance = difference < 0 ? 0 - static_cast<std::uint64_t>(difference) : static_cast<std::uint64_t>(difference);
    // From 10 to 3 at half way, the distance 7 gives 3 and the result is 7, not 6. The caller must
    // keep whole above zero.
    const auto step = static_cast<std::int64_t>(distance / whole * part + distance % whole * part / whole);
    return static_cast<T>(static_cast<std::int64_t>(from) + (difference < 0 ? -step : step));
}

}  // namespace

std::variant<StrokeScript, std::string> ParseStroke(std::string_view text)
{
    StrokeScript script;
    PenSample sample;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank and comment lines are counted too, so errors give the line number an editor shows.
        ++number;
        line = line.substr(0, line.find('#'));
        const std::vector<std::string_view> words = SplitWords(line);
        if (words.empty())
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        const std::optional<std::uint32_t> at = ParseNumber(words[0]);
        if (!at)
            return where + "a line starts with its time in milliseconds";
        // Equal times are allowed and make a jump: the later of the two lines applies from that
        // moment.
        if (!script.keys.empty() && *at < script.keys.back().at)
            return where + "time " + std::to_string(*at) + " is before the line above";
        if (const auto error = ApplySampleWords(sample, std::span(words).subspan(1)))
            return where + *error;
        script.keys.push_back({*at, sample});
    }
    if (script.keys.empty())
        return std::string("the script has no readings");
    return script;
}

PenSample SampleAt(const StrokeScript& script, std::uint32_t at)
{
    // Finds the first line strictly after the time, so the line before it is the last one at or
    // before the time, even when several share it.
    const auto later = std::ranges::upper_bound(script.keys, at, {}, &StrokeKey::at);
    if (later == script.keys.begin())
        return script.keys.front().sample;
    const StrokeKey& from = *(later - 1);
    if (later == script.keys.end() || later->at == from.at)
        return from.sample;
    const PenSample& to = later->sample;
    const std::uint64_t part = at - from.at;
    const std::uint64_t whole = later->at - from.at;
    // Whatever is not moved below, such as the buttons, keeps the earlier line's value until the
    // later line's time is reached.
    PenSample sample = from.sample;
    // With pressure 0 at 0 ms and 3000 at 40 ms, the reading at 10 ms has 750.
    const auto move = [&](auto PenSample::*field) { sample.*field = Between(from.sample.*field, to.*field, part, whole); };
    move(&PenSample::x);
    move(&PenSample::y);
    move(&PenSample::z);
    move(&PenSample::pressure);
    move(&PenSample::tangentPressure);
    move(&PenSample::azimuth);
    move(&PenSample::altitude);
    move(&PenSample::twist);
    move(&PenSample::pitch);
    move(&PenSample::roll);
    move(&PenSample::yaw);
    return sample;
}

}  // namespace qor::sim
