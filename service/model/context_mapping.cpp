/*
 * Turns a tablet position into a context's output coordinates. AreaOf collects the four stored
 * triples, Contains tests a position against the input pair, and MapPosition measures how far
 * along each input axis the position lies and scales that into the output pair. MapPosition does
 * not ask Contains first: a position outside the input area is pinned to the nearest edge of the
 * output.
 */
#include "service/model/context_mapping.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "link/vocabulary.h"
#include "service/model/value_bytes.h"

namespace qor::service::model {
namespace {

// A value that is absent or shorter than three 4-byte numbers gives zeros.
std::array<std::int32_t, 3> Triple(const ValueMap& values, std::int32_t parameter)
{
    std::array<std::int32_t, 3> triple{};
    const auto found = values.find(parameter);
    if (found == values.end() || found->second.size() < 12)
        return triple;
    for (std::size_t axis = 0; axis < 3; ++axis)
        triple[axis] = static_cast<std::int32_t>(NumberAt(found->second, axis * 4));
    return triple;
}

// A negative extent puts the far edge below the origin, hence min and max: origin 100 with extent
// -40 holds 60 to 100.
bool Within(std::int64_t value, std::int64_t origin, std::int64_t extent)
{
    return value >= std::min(origin, origin + extent) && value <= std::max(origin, origin + extent);
}

// `offset` counts from the start of the input axis in the direction it grows.
std::int32_t ScaleAxis(std::int64_t offset, std::int64_t inExtent, std::int64_t outOrigin, std::int64_t outExtent)
{
    const std::int64_t span = std::abs(outExtent);
    const std::int64_t scaled = inExtent == 0 ? 0 : std::clamp(offset * span / std::abs(inExtent), std::int64_t{0}, span);
    // The signs choose only the direction; the output range runs from outOrigin up by the span
    // either way. A quarter of the way in, with span 1000, gives 250, or 750 when turned.
    const bool turned = (inExtent < 0) != (outExtent < 0);
    const std::int64_t out = outOrigin + (turned ? span - scaled : scaled);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(out, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

ContextArea AreaOf(const ValueMap& values)
{
    return {Triple(values, EParameterIDInputOrigin), Triple(values, EParameterIDInputExtent),
            Triple(values, EParameterIDOutputOrigin), Triple(values, EParameterIDOutputExtent)};
}

bool Contains(const ContextArea& area, std::int32_t x, std::int32_t y)
{
    return Within(x, area.inOrigin[0], area.inExtent[0]) && Within(y, area.inOrigin[1], area.inExtent[1]);
}

std::array<std::int32_t, 3> MapPosition(const ContextArea& area, std::int32_t x, std::int32_t y, std::int32_t z)
{
    const auto& [inX, inY, inZ] = area.inOrigin;
    const auto& [extX, extY, extZ] = area.inExtent;
    // Wintab's y counts up from the bottom edge of the area, the tablet's down from its top.
    const std::int64_t offsets[3] = {std::int64_t{x} - inX, std::int64_t{inY} + extY - y, std::int64_t{z} - inZ};
    std::array<std::int32_t, 3> out{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        // With a negative extent, positions inside the area give negative differences: 70 from
        // origin 100 is -30, flipped to 30 of 40.
        const std::int64_t offset = area.inExtent[axis] < 0 ? -offsets[axis] : offsets[axis];
        out[axis] = ScaleAxis(offset, area.inExtent[axis], area.outOrigin[axis], area.outExtent[axis]);
    }
    return out;
}

}  // namespace qor::service::model
