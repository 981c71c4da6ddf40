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

// The positions an input extent covers: from the origin on, |extent| of them, towards the side
// its sign says.
struct Span {
    std::int64_t first = 0;
    std::int64_t count = 0;
};
Span InputSpan(std::int64_t origin, std::int64_t extent)
{
    return extent >= 0 ? Span{origin, extent} : Span{origin + extent + 1, -extent};
}

bool Holds(const Span& span, std::int64_t value) { return value >= span.first && value < span.first + span.count; }

// `step` counts input positions (0 to inCount − 1, held there) in the direction the output
// grows. The output area is outOrigin to outOrigin + |outExtent| − 1, turned over for a
// negative extent; each output position takes an equal share of the input, truncated.
std::int32_t ScaleAxis(std::int64_t step, std::int64_t inCount, std::int64_t outOrigin, std::int64_t outExtent)
{
    const std::int64_t outCount = std::abs(outExtent);
    if (inCount <= 0 || outCount == 0)
        return static_cast<std::int32_t>(outOrigin);
    const std::int64_t scaled = std::clamp<std::int64_t>(step, 0, inCount - 1) * outCount / inCount;
    const std::int64_t out = outOrigin + (outExtent < 0 ? outCount - 1 - scaled : scaled);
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
    return Holds(InputSpan(area.inOrigin[0], area.inExtent[0]), x) &&
           Holds(InputSpan(area.inOrigin[1], area.inExtent[1]), y);
}

std::array<std::int32_t, 3> MapPosition(const ContextArea& area, std::int32_t x, std::int32_t y, std::int32_t z)
{
    std::array<Span, 3> spans{};
    for (std::size_t axis = 0; axis < 3; ++axis)
        spans[axis] = InputSpan(area.inOrigin[axis], area.inExtent[axis]);
    // Wintab's y counts up from the bottom row of the area, the tablet's down from its top.
    const std::int64_t steps[3] = {std::int64_t{x} - spans[0].first, spans[1].first + spans[1].count - 1 - y,
                                   std::int64_t{z} - spans[2].first};
    std::array<std::int32_t, 3> out{};
    for (std::size_t axis = 0; axis < 3; ++axis)
        out[axis] = ScaleAxis(steps[axis], spans[axis].count, area.outOrigin[axis], area.outExtent[axis]);
    return out;
}

}  // namespace qor::service::model
