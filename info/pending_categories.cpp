// Categories whose items are not built yet: each answers 0 for every index, so the dispatch
// already routes to it. A frame (or, for the context templates, the item handler beneath their
// frame) leaves this file when its own file arrives.
#include "info/default_context.h"

UINT WTDefaultContext(std::int32_t, int, UINT, LPVOID, int) { return 0; }
