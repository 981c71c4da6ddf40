// The answers that make, renumber, order and remove contexts, and the context values that are
// not plain stored bytes. Rules of parameter_rules.cpp.
#pragma once

#include "service/model/key_resolver.h"
#include "service/request.h"

namespace qor::service::model {

// EParameterIDActiveContext on a tablet's manager: Create, Set (renumber), Destroy.
Answer ContextLife(ObjectTree& tree, const Target& target, const Request& request);
// EParameterIDStatusSubordinate on a tablet's manager: Set moves a context to the top or the
// bottom of the overlap order; Get answers CXS_ONTOP for the top one.
Answer ContextOverlap(ObjectTree& tree, const Target& target, const Request& request);
// EParameterIDCount of contexts on a tablet's manager.
Answer ContextCount(ObjectTree& tree, const Target& target, const Request& request);

// On a context: its per-tablet handle, whether it is a system context, its extension properties.
Answer ContextHandleOf(ObjectTree& tree, const Target& target, const Request& request);
Answer SystemContextOf(ObjectTree& tree, const Target& target, const Request& request);
Answer ExtensionProperty(ObjectTree& tree, const Target& target, const Request& request);

}  // namespace qor::service::model
