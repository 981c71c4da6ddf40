// How a context sees the tablet: its input area in tablet coordinates (y grows downwards, as the
// service keeps the origin), the positions origin to origin + extent − 1, and the output area a
// position in it is scaled into, origin to origin + |extent| − 1 in Wintab's orientation (y grows
// upwards; a negative output extent turns an axis over). Output positions are truncated: each
// takes an equal share of the input positions.
#pragma once

#include <array>
#include <cstdint>

#include "service/model/object_tree.h"

namespace qor::service::model {

struct ContextArea {
    std::array<std::int32_t, 3> inOrigin{};
    std::array<std::int32_t, 3> inExtent{};
    std::array<std::int32_t, 3> outOrigin{};
    std::array<std::int32_t, 3> outExtent{};
};

ContextArea AreaOf(const ValueMap& contextValues);

// Whether the tablet position lies in the input area (x and y).
bool Contains(const ContextArea& area, std::int32_t x, std::int32_t y);

// The position in output coordinates, always inside the output area (a position outside the
// input area, as a reading that leaves one has, counts as the nearest edge).
std::array<std::int32_t, 3> MapPosition(const ContextArea& area, std::int32_t x, std::int32_t y, std::int32_t z);

}  // namespace qor::service::model
