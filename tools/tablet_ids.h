// The system IDs of the service's tablets, in its order: the device numbers of WTInfo, which
// need not be positions. WTInfo has no item that lists them, so this asks the service itself.
#pragma once

#include <windows.h>

#include <vector>

namespace qor::report {

std::vector<unsigned> TabletSystemIds(HMODULE library);

}  // namespace qor::report
