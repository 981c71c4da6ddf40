// The items a report asks for in a category, with their names and kinds.
#pragma once

#include <span>

#include "tools/report_model.h"

namespace qor::report {

struct ItemSpec {
    unsigned index;
    const char* name;
    Kind kind;
};

std::span<const ItemSpec> InterfaceItems();
std::span<const ItemSpec> StatusItems();
std::span<const ItemSpec> ContextItems();
std::span<const ItemSpec> DeviceItems();
std::span<const ItemSpec> CursorItems();
std::span<const ItemSpec> ExtensionItems();

}  // namespace qor::report
