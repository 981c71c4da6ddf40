// The answers about an active context's packet queue: its packets (EParameterIDQueue, Get with
// a QueueRequest, Flush with a QueueFlushRequest), its serial bounds and its size. Rules of
// parameter_rules.cpp.
#pragma once

#include "service/model/key_resolver.h"
#include "service/request.h"

namespace qor::service::model {

// Get: the packets the QueueRequest asks for (the oldest, or a serial range; taken out or
// left), answered as the filled-in record with the packets as the attached block. Nothing is
// copied or taken out for a record without a buffer address. Flush: drops the oldest packets, or
// every packet up to a serial in serial order, answering whether that serial was queued.
Answer QueuePackets(ObjectTree& tree, const Target& target, const Request& request);
// The queue's size: Get, and Set from 1 to kMaxQueueSize, which empties the queue.
Answer QueueSize(ObjectTree& tree, const Target& target, const Request& request);
// The serials of the oldest and the newest packet, refused with kStatusQueueEmpty for none.
Answer QueueBounds(ObjectTree& tree, const Target& target, const Request& request);

}  // namespace qor::service::model
