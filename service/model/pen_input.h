// Pen input: a reading of one tablet becomes a packet for the context that has the cursor, the
// top enabled context of that tablet whose input area holds the position, in that context's
// layout and output coordinates, with its next serial number; and the messages its owner asked
// for: WT_PROXIMITY as the cursor enters and leaves, WT_CSRCHANGE for a new cursor (with
// CXO_CSRMESSAGES), WT_PACKET for each queued packet (with CXO_MESSAGES).
//
// A context that had the cursor before gets a packet only when an item of its move mask changed
// or a button of its button masks went down or up. When the cursor leaves the sensing range, the
// context that had it gets a last packet marked TPS_PROXIMITY. Every reading also drives the
// system pointer (service/model/pointer_input.h).
#pragma once

#include "service/model/object_tree.h"
#include "service/pen_sample.h"

namespace qor::service::model {

// `sample.time` is set. Messages go to the tree's outbox, pointer actions to its pointer outbox.
PenResult FeedPen(ObjectTree& tree, const PenSample& sample);

}  // namespace qor::service::model
