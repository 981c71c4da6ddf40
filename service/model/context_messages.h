// The window messages a context's owner gets, and what of its platform data they need. Messages
// go to the owner window at the context's message base; a context without a window gets none.
// The copies of a context on all tablets speak through the copy that stands for them, so its
// owner hears of it once.
#pragma once

#include <cstdint>

#include "service/model/object_tree.h"

namespace qor::service::model {

struct ContextOwner {
    std::uint32_t window = 0;
    std::uint16_t messageBase = 0;
    std::uint16_t options = 0;  // the CXO_ message options
};
ContextOwner OwnerOf(const ContextObject& context);
// A number the context holds (of 4 bytes or fewer); 0 when it holds none.
std::uint32_t StoredNumber(const ContextObject& context, std::int32_t parameter);

// The handle as the application holds it: tablet field 0 for a context on all tablets.
std::uint32_t ApplicationHandle(const TabletObject& tablet, const ContextObject& context);
// Whether this copy speaks for its context: the only one, or the one the application's handle
// reaches.
bool SpeaksForContext(ObjectTree& tree, const ContextObject& context);
// lcStatus: CXS_DISABLED while disabled, CXS_ONTOP for the top context of its tablet.
std::uint32_t ContextStatus(const TabletObject& tablet, const ContextObject& context);

// Queues `message` (a WT_ message at the default base) for the owner of the context.
void PostToOwner(ObjectTree& tree, const ContextObject& context, std::uint32_t message, std::uint32_t wparam,
                 std::uint32_t lparam);

// After a Set of the context's `parameter`: its first status completes the open (WT_CTXOPEN);
// later a status, or the origin mark that ends each configuration, is a change (WT_CTXUPDATE).
void AnnounceSet(ObjectTree& tree, TabletObject& tablet, ContextObject& context, std::int32_t parameter);
// Before the context goes: WT_CTXCLOSE.
void AnnounceClose(ObjectTree& tree, TabletObject& tablet, ContextObject& context);
// After it moved in the overlap order: WT_CTXOVERLAP.
void AnnounceOverlap(ObjectTree& tree, TabletObject& tablet, ContextObject& context);

}  // namespace qor::service::model
