#pragma once

#include <windows.h>

namespace qor {

// The library's own module, remembered at process attach (resources, the relay thread's
// module reference).
HINSTANCE ModuleInstance();

}  // namespace qor
