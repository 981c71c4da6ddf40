// Standard exports for packet queues.
#include "api/call_frame.h"
#include "ops/context_book.h"
#include "ops/operations.h"

using namespace qor;

extern "C" {

int WINAPI WTPacketsGet(HCTX hCtx, int cMaxPkts, LPVOID lpPkts)
{
    return RunInFrame<int>(0, [&] {
        const int result = _WTPacketsGet(ServiceContext(hCtx), cMaxPkts, lpPkts);
        LogCallResult("WTPacketsGet", 3, result, GetCurrentThreadId(), AsDword(hCtx), cMaxPkts);
        return result;
    });
}

BOOL WINAPI WTPacket(HCTX hCtx, UINT wSerial, LPVOID lpPkt)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        const BOOL result = _WTPacket(ServiceContext(hCtx), wSerial, lpPkt);
        LogCallResult("WTPacket", 4, result, GetCurrentThreadId(), AsDword(hCtx), wSerial);
        return result;
    });
}

int WINAPI WTPacketsPeek(HCTX hCtx, int cMaxPkts, LPVOID lpPkts)
{
    return RunInFrame<int>(0, [&] {
        const int result = _WTPacketsPeek(ServiceContext(hCtx), cMaxPkts, lpPkts);
        LogCallResult("WTPacketsPeek", 14, result, GetCurrentThreadId(), AsDword(hCtx), cMaxPkts);
        return result;
    });
}

int WINAPI WTDataGet(HCTX hCtx, UINT wBegin, UINT wEnd, int cMaxPkts, LPVOID lpPkts, LPINT lpNPkts)
{
    return RunInFrame<int>(0, [&] {
        const int result = _WTDataGet(ServiceContext(hCtx), wBegin, wEnd, cMaxPkts, lpPkts, lpNPkts);
        LogCallResult("WTDataGet", 15, result, GetCurrentThreadId(), AsDword(hCtx), cMaxPkts);
        return result;
    });
}

int WINAPI WTDataPeek(HCTX hCtx, UINT wBegin, UINT wEnd, int cMaxPkts, LPVOID lpPkts, LPINT lpNPkts)
{
    return RunInFrame<int>(0, [&] {
        const int result = _WTDataPeek(ServiceContext(hCtx), wBegin, wEnd, cMaxPkts, lpPkts, lpNPkts);
        LogCallResult("WTDataPeek", 16, result, GetCurrentThreadId(), AsDword(hCtx), cMaxPkts);
        return result;
    });
}

int WINAPI WTQueueSizeGet(HCTX hCtx)
{
    return RunInFrame<int>(0, [&] { return _WTQueueSizeGet(ServiceContext(hCtx)); });
}

BOOL WINAPI WTQueueSizeSet(HCTX hCtx, int nPkts)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        const BOOL result = _WTQueueSizeSet(ServiceContext(hCtx), nPkts);
        if (result)
            NoteContextQueueSize(hCtx, nPkts);
        return result;
    });
}

BOOL WINAPI WTQueuePacketsEx(HCTX hCtx, UINT* lpOld, UINT* lpNew)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        const BOOL result = _WTQueuePacketsEx(ServiceContext(hCtx), lpOld, lpNew);
        LogCallResult("WTQueuePacketsEx", 17, result, GetCurrentThreadId(), AsDword(hCtx), 0);
        return result;
    });
}

}  // extern "C"
