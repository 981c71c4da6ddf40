/*
 * Applies name=value words to a PenSample. ApplySampleWords splits a word at its first equals
 * sign, StoreField picks the field by name, and Store or StoreTime parses and assigns the value.
 * Apart from the proximity flag, what no word names keeps its value, so a caller can pass the same
 * sample again and name just what changed.
 */
#include "service/sim/sample_words.h"

#include <cstdint>

#include "service/sim/arguments.h"

namespace qor::sim {
namespace {

using service::PenSample;

template <class Field>
bool Store(Field& field, std::string_view text, std::uint32_t limit)
{
    // Signed fields take a full 32-bit word and ignore the limit, so their calls pass 0. For x=-5,
    // ParseWord gives 0xFFFFFFFB and the cast below makes it -5 again.
    const std::optional<std::uint32_t> value = std::is_signed_v<Field> ? ParseWord(text) : ParseNumber(text, limit);
    if (!value)
        return false;
    field = static_cast<Field>(*value);
    return true;
}

bool StoreTime(std::optional<std::uint32_t>& time, std::string_view text)
{
    const std::optional<std::uint32_t> value = ParseNumber(text);
    // A failed parse leaves the previous time in place.
    time = value ? value : time;
    return value.has_value();
}

bool StoreField(PenSample& sample, std::string_view name, std::string_view text)
{
    if (name == "tablet") return Store(sample.tablet, text, UINT16_MAX);
    if (name == "cursor") return Store(sample.slot, text, 5);
    if (name == "x") return Store(sample.x, text, 0);
    if (name == "y") return Store(sample.y, text, 0);
    if (name == "z") return Store(sample.z, text, 0);
    if (name == "pressure") return Store(sample.pressure, text, UINT32_MAX);
    if (name == "tangent") return Store(sample.tangentPressure, text, UINT32_MAX);
    if (name == "azimuth") return Store(sample.azimuth, text, 0);
    if (name == "altitude") return Store(sample.altitude, text, 0);
    if (name == "twist") return Store(sample.twist, text, 0);
    if (name == "pitch") return Store(sample.pitch, text, 0);
    if (name == "roll") return Store(sample.roll, text, 0);
    if (name == "yaw") return Store(sample.yaw, text, 0);
    if (name == "buttons") return Store(sample.buttons, text, UINT32_MAX);
    if (name == "time") return StoreTime(sample.time, text);
    return false;
}

}  // namespace

std::optional<std::string> ApplySampleWords(PenSample& sample, std::span<const std::string_view> words)
{
    // Set anew on every call, so "out" has to be repeated for each reading outside the range.
    sample.inProximity = true;
    for (const std::string_view word : words) {
        if (word == "out") {
            sample.inProximity = false;
            continue;
        }
        const std::size_t equals = word.find('=');
        // Words before the bad one have already changed the sample: "x=5 y=?" sets x and then
        // reports y=?.
        if (equals == std::string_view::npos || !StoreField(sample, word.substr(0, equals), word.substr(equals + 1)))
            return "cannot take " + std::string(word);
    }
    return std::nullopt;
}

}  // namespace qor::sim
