// Categories whose items are not built yet: each answers 0 for every index, so the dispatch
// already routes to it. A frame leaves this file when its own file arrives.
#include "info/info_categories.h"

UINT WTInfoCsrCategory(std::int32_t, UINT, LPVOID, int) { return 0; }
UINT WTInfoExtCategory(std::int32_t, UINT, LPVOID, int) { return 0; }
