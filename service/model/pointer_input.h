// The pen as the system's mouse, as a tablet service drives it: while a cursor is in range its
// readings move the pointer to where the tablet's template maps them on the screen (the whole
// tablet onto the screen, rows counted down), and the pen's buttons press the mouse buttons
// their controls' functions name (a click or double-click function its button; the tip of a pen
// or eraser without such a control the left one). Leaving the range lets go of them.
//
// Two switches under the interface root govern it: EParameterIDSetSendWintabToMouse, whether
// the pen drives the pointer at all (on unless the set-up says "mouse = off"), and
// EParameterIDMouseDataOption, whether a digitizing context that has the cursor keeps the pen
// to itself (off: the pointer follows the pen over every context).
#pragma once

#include <array>
#include <cstdint>

#include "service/model/object_tree.h"
#include "service/pen_sample.h"

namespace qor::service::model {

// After the reading of `tablet` went to `receiver` (null for none): what it does to the pointer,
// into the tree's pointer outbox.
void DrivePointer(ObjectTree& tree, const TabletObject& tablet, const PenSample& sample, const ContextObject* receiver);

// The screen pixel a tablet position maps to.
std::array<std::int32_t, 2> PointerPosition(const TabletObject& tablet, std::int32_t x, std::int32_t y);

}  // namespace qor::service::model
