// Operations whose service conversations are not built yet. Each answers its failure value, so
// the exports already run their real frame (lock, dump, call-result line) around them. An
// operation leaves this file when its real implementation arrives.
#include "ops/operations.h"

int _WTPacketsGet(HCTX, int, LPVOID) { return 0; }
BOOL _WTPacket(HCTX, UINT, LPVOID) { return FALSE; }
int _WTPacketsPeek(HCTX, int, LPVOID) { return 0; }
int _WTDataGet(HCTX, UINT, UINT, int, LPVOID, LPINT) { return 0; }
int _WTDataPeek(HCTX, UINT, UINT, int, LPVOID, LPINT) { return 0; }
int _WTQueueSizeGet(HCTX) { return 0; }
BOOL _WTQueueSizeSet(HCTX, int) { return FALSE; }
BOOL _WTQueuePacketsEx(HCTX, UINT*, UINT*) { return FALSE; }
