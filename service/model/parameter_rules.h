// Which parameters each kind of object answers, and how: from its stored values (Get, Query,
// and Set where writable), or by a computation of its own (counts, look-ups, creations).
#pragma once

#include "service/model/key_resolver.h"
#include "service/request.h"

namespace qor::service::model {

using Compute = Answer (*)(ObjectTree&, const Target&, const Request&);

struct ParameterRule {
    ObjectKind kind;
    std::int32_t parameter;
    bool writable;      // Set replaces a stored value of the same size
    Compute compute;    // null: the value is stored
};

// The rule for the parameter on that kind of object, or null when it is not addressed there.
const ParameterRule* FindRule(ObjectKind kind, std::int32_t parameter);

}  // namespace qor::service::model
