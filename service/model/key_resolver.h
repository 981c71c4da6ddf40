// Finds the object a key chain names: every key but the last (the parameter) selects one object
// under the one before it, by the addressing mode its kind allows.
#pragma once

#include <cstdint>
#include <utility>
#include <variant>

#include "service/model/object_tree.h"
#include "service/request.h"

namespace qor::service::model {

enum class ObjectKind {
    Top, System, Application, Root, Manager, Tablet, TabletManager, Template, Transducer, Control, Context,
    ActiveContext,  // a context as the application holds its handle, for its queue
};

struct Target {
    ObjectKind kind = ObjectKind::Top;
    TabletObject* tablet = nullptr;
    TransducerObject* transducer = nullptr;
    ControlObject* control = nullptr;
    ContextObject* context = nullptr;
    std::uint16_t manager = 0;  // the handle, for ObjectKind::Manager
};

// The object, or the refusal status for a chain that names none.
std::variant<Target, std::uint16_t> Resolve(ObjectTree& tree, const KeyChain& chain);

// The tablet's context that a handle names: its context field, and a tablet field of this tablet
// or 0 (all tablets). Null for none.
ContextObject* ContextByHandle(TabletObject& tablet, std::uint32_t handle);

// A context as the application holds its handle: one tablet's, or with tablet field 0 the
// context of that number on all tablets, whose copy on the first tablet that has it stands for
// them. Nulls for none.
std::pair<TabletObject*, ContextObject*> ActiveContext(ObjectTree& tree, std::uint32_t handle);

// A tablet by its system ID; −1 (all tablets together), when no tablet has that ID, names the
// first. Null for any other ID no tablet has.
TabletObject* TabletById(ObjectTree& tree, std::uint32_t systemId);

// The tablet at `position`, or null.
TabletObject* TabletAt(ObjectTree& tree, std::uint32_t position);

}  // namespace qor::service::model
