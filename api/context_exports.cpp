// Standard exports for information and contexts.
#include <cstring>

#include "access/handles.h"
#include "api/call_frame.h"
#include "api/info_dump_category.h"
#include "api/wide_context.h"
#include "diag/dump.h"
#include "diag/trace.h"
#include "info/wtinfo_dispatch.h"
#include "ops/context_book.h"
#include "ops/operations.h"

using namespace qor;

namespace {

// Opens through `open` (WTOpen's or WTRestore's) and enters the context into the book with the
// record it was opened from. Contexts of older channels go over first, so that the new context
// takes its place above them.
template <class Open>
HCTX EnterOpened(HWND hWnd, const void* record, BOOL fEnable, Open&& open)
{
    BringContextsOver();
    TabletsSeen seen;
    const HCTX opened = open(&seen);
    LOGCONTEXTA opening{};
    if (opened)
        std::memcpy(&opening, record, sizeof opening);
    return EnterContext(opened, hWnd, opening, fEnable, seen);
}

HCTX OpenInBook(HWND hWnd, LPLOGCONTEXTA lpLogCtx, BOOL fEnable)
{
    return EnterOpened(hWnd, lpLogCtx, fEnable,
                       [&](TabletsSeen* seen) { return _WTOpen(hWnd, lpLogCtx, fEnable, seen); });
}

BOOL SetInBook(HCTX hCtx, LPLOGCONTEXTA lpLogCtx)
{
    const BOOL result = _WTSet(ServiceContext(hCtx), lpLogCtx);
    if (result && lpLogCtx)
        NoteContextSet(hCtx, *lpLogCtx);
    return result;
}

}  // namespace

extern "C" {

// The last argument to the dispatcher is 0 here and 1 in WTInfoW. If the dispatch throws, the dump
// and the call-result line are both skipped and the caller gets 0.
UINT WINAPI WTInfoA(UINT wCategory, UINT nIndex, LPVOID lpOutput)
{
    return RunInFrame<UINT>(0, [&] {
        const UINT result = WTInfoDispatchToCorrectCategory(wCategory, nIndex, lpOutput, 0);
        const InfoDumpCategory category = ClassifyInfoCategory(wCategory);
        // The dump gets the split category and the call-result line below the raw one: category
        // 101 is dumped as value 1 with code 100, but logged as 101. The dump comes after the
        // dispatch, so lpOutput already holds whatever that wrote.
        DumpCallRecord(category.label, result, lpOutput, category.value, category.categoryCode,
                       nIndex, 0);
        // Stays inside the frame's body, because the record of the last line is shared by all
        // threads. The second argument is this export's own number; it takes part in the repeat
        // check, so two exports with equal results and values still get a line each.
        LogCallResult("WTInfo", 0, result, GetCurrentThreadId(), wCategory, nIndex);
        return result;
    });
}

// Leaves neither a dump record nor a call-result line, unlike WTInfoA.
UINT WINAPI WTInfoW(UINT wCategory, UINT nIndex, LPVOID lpOutput)
{
    return RunInFrame<UINT>(0, [&] { return WTInfoDispatchToCorrectCategory(wCategory, nIndex, lpOutput, 1); });
}

HCTX WINAPI WTOpenA(HWND hWnd, LPLOGCONTEXTA lpLogCtx, BOOL fEnable)
{
    return RunInFrame<HCTX>(nullptr, [&] {
        const HCTX result = OpenInBook(hWnd, lpLogCtx, fEnable);
        DumpCallRecord("WTOpen", AsDword(result), lpLogCtx, fEnable, kDumpCategoryHandleResult, 0, 0);
        LogCallResult("WTOpen", 1, AsDword(result), GetCurrentThreadId(), 0, fEnable);
        return result;
    });
}

HCTX WINAPI WTOpenW(HWND hWnd, LPLOGCONTEXTW lpLogCtx, BOOL fEnable)
{
    return RunInFrame<HCTX>(nullptr, [&] {
        return WithNarrowLogContext<HCTX>(lpLogCtx, [&](LPLOGCONTEXTA narrow) { return OpenInBook(hWnd, narrow, fEnable); });
    });
}

BOOL WINAPI WTClose(HCTX hCtx)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        const BOOL result = _WTClose(ServiceContext(hCtx));
        LeaveContext(hCtx);
        DumpCallRecord("WTClose", AsDword(hCtx), nullptr, 0, kDumpCategoryIntegerResult, result, 0);
        LogCallResult("WTClose", 2, result, GetCurrentThreadId(), AsDword(hCtx), 0);
        return result;
    });
}

BOOL WINAPI WTEnable(HCTX hCtx, BOOL fEnable)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        const BOOL result = _WTEnable(ServiceContext(hCtx), fEnable);
        if (result)
            NoteContextEnabled(hCtx, fEnable);
        DumpCallRecord("WTEnable", AsDword(hCtx), nullptr, fEnable, kDumpCategoryIntegerResult, result, 0);
        LogCallResult("WTEnable", 5, result, GetCurrentThreadId(), AsDword(hCtx), fEnable);
        return result;
    });
}

BOOL WINAPI WTOverlap(HCTX hCtx, BOOL fToTop)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        const BOOL result = _WTOverlap(ServiceContext(hCtx), fToTop);
        if (result)
            NoteContextOverlap(hCtx, fToTop);
        DumpCallRecord("WTOverlap", AsDword(hCtx), nullptr, fToTop, kDumpCategoryIntegerResult, result, 0);
        LogCallResult("WTOverlap", 6, result, GetCurrentThreadId(), AsDword(hCtx), fToTop);
        return result;
    });
}

// Answers FALSE without looking at either handle, yet still dumps and logs, so the attempt shows
// in both records.
BOOL WINAPI WTConfig(HCTX hCtx, HWND hWnd)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        TRACE_DEBUG("_WTConfig - Not Implemented\r\n");
        const BOOL result = FALSE;
        DumpCallRecord("WTConfig", AsDword(hCtx), nullptr, static_cast<int32_t>(AsDword(hWnd)),
                       kDumpCategoryIntegerResult, result, 0);
        // The window handle appears in the dump only; the second logged value is 0, so calls that
        // differ just in hWnd count as repeats.
        LogCallResult("WTConfig", 7, result, GetCurrentThreadId(), AsDword(hCtx), 0);
        return result;
    });
}

BOOL WINAPI WTGetA(HCTX hCtx, LPLOGCONTEXTA lpLogCtx)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        const BOOL result = _WTGet(ServiceContext(hCtx), lpLogCtx);
        DumpCallRecord("WTGet", AsDword(hCtx), lpLogCtx, 0, kDumpCategoryIntegerResult, result, 0);
        LogCallResult("WTGet", 8, result, GetCurrentThreadId(), AsDword(hCtx), 0);
        return result;
    });
}

BOOL WINAPI WTGetW(HCTX hCtx, LPLOGCONTEXTW lpLogCtx)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        return WithNarrowLogContext<BOOL>(lpLogCtx, [&](LPLOGCONTEXTA narrow) { return _WTGet(ServiceContext(hCtx), narrow); });
    });
}

BOOL WINAPI WTSetA(HCTX hCtx, LPLOGCONTEXTA lpLogCtx)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        const BOOL result = SetInBook(hCtx, lpLogCtx);
        DumpCallRecord("WTSet", AsDword(hCtx), lpLogCtx, 0, kDumpCategoryIntegerResult, result, 0);
        LogCallResult("WTSet", 9, result, GetCurrentThreadId(), AsDword(hCtx), 0);
        return result;
    });
}

BOOL WINAPI WTSetW(HCTX hCtx, LPLOGCONTEXTW lpLogCtx)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        return WithNarrowLogContext<BOOL>(lpLogCtx, [&](LPLOGCONTEXTA narrow) { return SetInBook(hCtx, narrow); });
    });
}

BOOL WINAPI WTExtGet(HCTX hCtx, UINT wExt, LPVOID lpData)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        const BOOL result = _WTExtGet(ServiceContext(hCtx), wExt, lpData);
        LogCallResult("WTExtGet", 10, result, GetCurrentThreadId(), AsDword(hCtx), wExt);
        return result;
    });
}

BOOL WINAPI WTExtSet(HCTX hCtx, UINT wExt, LPVOID lpData)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        const BOOL result = _WTExtSet(ServiceContext(hCtx), wExt, lpData);
        LogCallResult("WTExtSet", 11, result, GetCurrentThreadId(), AsDword(hCtx), wExt);
        return result;
    });
}

// The save buffer receives the context's LOGCONTEXTA record, which WTRestore takes back.
BOOL WINAPI WTSave(HCTX hCtx, LPVOID lpSaveInfo)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        IsValidHCtx(hCtx);  // diagnostic only: its trace line tells a bad handle
        BOOL result = FALSE;
        if (!lpSaveInfo)
            TRACE_DEBUG("_WTSave - NULL lpSaveInfo_O\r\n");
        else
            result = _WTGet(ServiceContext(hCtx), static_cast<LPLOGCONTEXTA>(lpSaveInfo));
        DumpCallRecord("WTSave", AsDword(hCtx), lpSaveInfo, 0, kDumpCategoryIntegerResult, result, 0);
        LogCallResult("WTSave", 12, result, GetCurrentThreadId(), AsDword(hCtx), 0);
        return result;
    });
}

HCTX WINAPI WTRestore(HWND hWnd, LPVOID lpSaveInfo, BOOL fEnable)
{
    return RunInFrame<HCTX>(nullptr, [&] {
        const HCTX result = EnterOpened(hWnd, lpSaveInfo, fEnable,
                                        [&](TabletsSeen* seen) { return _WTRestore(hWnd, lpSaveInfo, fEnable, seen); });
        DumpCallRecord("WTRestore", AsDword(result), lpSaveInfo, fEnable, kDumpCategoryHandleResult, 0, 0);
        LogCallResult("WTRestore", 13, AsDword(result), GetCurrentThreadId(), 0, fEnable);
        return result;
    });
}

}  // extern "C"
