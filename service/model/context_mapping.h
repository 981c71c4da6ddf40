// How a context sees the tablet: its input area in tablet coordinates (y grows downwards, as the
// service keeps the origin) and the output area a position in it is scaled into, in Wintab's
// orientation (y grows upwards; a negative output extent turns an axis over).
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

// Whether the tablet position lies in the input area (x and y, edges included).
bool Contains(const ContextArea& area, std::int32_t x, std::int32_t y);

// The position in output coordinates.
std::array<std::int32_t, 3> MapPosition(const ContextArea& area, std::int32_t x, std::int32_t y, std::int32_t z);

}  // namespace qor::service::model
