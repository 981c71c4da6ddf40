// GDI+'s headers under this project's windows.h set-up: WIN32_LEAN_AND_MEAN leaves out the COM
// types they use, and NOMINMAX the min and max they call.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <algorithm>

namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>
