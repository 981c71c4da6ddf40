// The computed answers of the system, the interface root and its managers, and the context limit
// of a tablet's manager. Rules of parameter_rules.cpp.
#pragma once

#include "service/model/key_resolver.h"
#include "service/request.h"

namespace qor::service::model {

Answer TabletCount(ObjectTree& tree, const Target& target, const Request& request);
Answer LastTabletUsed(ObjectTree& tree, const Target& target, const Request& request);
Answer ApplicationObject(ObjectTree& tree, const Target& target, const Request& request);
Answer ManagerUser(ObjectTree& tree, const Target& target, const Request& request);
Answer CursorForIndex(ObjectTree& tree, const Target& target, const Request& request);
Answer ManagerLife(ObjectTree& tree, const Target& target, const Request& request);
Answer ContextLimit(ObjectTree& tree, const Target& target, const Request& request);

}  // namespace qor::service::model
