// Categories whose items are not built yet: each frame answers 0 for every index, so the dispatch
// already routes to it. A frame leaves this file when its own file arrives.
#include "info/info_categories.h"

UINT GetWTDefaultContext(std::int32_t, int, UINT, LPVOID, int) { return 0; }
UINT WTInfoCsrCategory(std::int32_t, UINT, LPVOID, int) { return 0; }
UINT WTInfoExtCategory(std::int32_t, UINT, LPVOID, int) { return 0; }
