// Standard exports for Wintab managers, and the manager functions this library does not offer
// (they answer 0 through the same frame).
#include "api/call_frame.h"
#include "diag/trace.h"
#include "ops/context_book.h"
#include "ops/operations.h"

using namespace qor;

namespace {

// Shared body of the functions that are not offered. Result{} is 0, FALSE or null as the type
// requires, and serves both as the normal answer and as the failure value. The frame is still
// entered, so the trace line is written under the API lock.
template <typename Result>
Result NotImplemented(const char* line)
{
    return RunInFrame<Result>(Result{}, [&] {
        // The text goes in as an argument, so a percent sign in it would be printed and not read
        // as a format.
        TRACE_DEBUG("%s", line);
        return Result{};
    });
}

// The application's callback, told the contexts by the handles this process knows them by.
struct Enumeration {
    WTENUMPROC callback;
    LPARAM lParam;
};

BOOL WINAPI EnumerateAsApplication(HCTX hCtx, LPARAM enumeration)
{
    const auto& application = *reinterpret_cast<const Enumeration*>(enumeration);
    return application.callback(ApplicationContext(hCtx), application.lParam);
}

}  // namespace

extern "C" {

// The manager exports use the frame for its lock and its exception barrier alone; they make no
// dump record and no call-result line.
HMGR WINAPI WTMgrOpen(HWND hWnd, UINT wMsgBase)
{
    return RunInFrame<HMGR>(nullptr, [&] { return _WTMgrOpen(hWnd, wMsgBase); });
}

BOOL WINAPI WTMgrClose(HMGR hMgr)
{
    return RunInFrame<BOOL>(FALSE, [&] { return _WTMgrClose(hMgr); });
}

BOOL WINAPI WTMgrContextEnum(HMGR hMgr, WTENUMPROC lpEnumFunc, LPARAM lParam)
{
    return RunInFrame<BOOL>(FALSE, [&] {
        BringContextsOver();
        if (!lpEnumFunc)
            return _WTMgrContextEnumCommon(hMgr, nullptr, lParam);
        Enumeration enumeration{lpEnumFunc, lParam};
        return _WTMgrContextEnumCommon(hMgr, EnumerateAsApplication, reinterpret_cast<LPARAM>(&enumeration));
    });
}

HWND WINAPI WTMgrContextOwner(HMGR hMgr, HCTX hCtx)
{
    return RunInFrame<HWND>(nullptr, [&] { return _WTMgrContextOwner(hMgr, ServiceContext(hCtx)); });
}

HCTX WINAPI WTMgrDefContext(HMGR hMgr, BOOL fSystem)
{
    return RunInFrame<HCTX>(nullptr, [&] { return ApplicationContext(_WTMgrDefContext(hMgr, fSystem)); });
}

HCTX WINAPI WTMgrDefContextEx(HMGR hMgr, UINT wDevice, BOOL fSystem)
{
    return RunInFrame<HCTX>(nullptr, [&] { return ApplicationContext(_WTMgrDefContextEx(hMgr, wDevice, fSystem)); });
}

BOOL WINAPI WTMgrCsrButtonMap(HMGR hMgr, UINT wCursor, LPBYTE lpLogBtns, LPBYTE lpSysBtns)
{
    return RunInFrame<BOOL>(FALSE, [&] { return _WTMgrCsrButtonMap(hMgr, wCursor, lpLogBtns, lpSysBtns); });
}

// Both marks are DWORDs passed by value in spite of their lp names; the Ex form below takes
// pointers to UINTs.
BOOL WINAPI WTMgrCsrPressureBtnMarks(HMGR hMgr, UINT wCsr, DWORD lpNMarks, DWORD lpTMarks)
{
    return RunInFrame<BOOL>(FALSE, [&] { return _WTMgrCsrPressureBtnMarks(hMgr, wCsr, lpNMarks, lpTMarks); });
}

BOOL WINAPI WTMgrCsrPressureBtnMarksEx(HMGR hMgr, UINT wCsr, UINT* lpNMarks, UINT* lpTMarks)
{
    return RunInFrame<BOOL>(FALSE, [&] { return _WTMgrCsrPressureBtnMarksEx(hMgr, wCsr, lpNMarks, lpTMarks); });
}

BOOL WINAPI WTMgrCsrPressureResponse(HMGR hMgr, UINT wCsr, UINT* lpNResp, UINT* lpTResp)
{
    return RunInFrame<BOOL>(FALSE, [&] { return _WTMgrCsrPressureResponse(hMgr, wCsr, lpNResp, lpTResp); });
}

// The parameters are unnamed because none is read: a bad manager handle gets the same 0 as a good
// one.
UINT WINAPI WTMgrDeviceConfig(HMGR, UINT, HWND)
{
    return NotImplemented<UINT>("_WTMgrDeviceConfig - Not Implemented\r\n");
}

BOOL WINAPI WTMgrExt(HMGR, UINT, LPVOID)
{
    return NotImplemented<BOOL>("_WTMgrExt - Not Implemented\r\n");
}

BOOL WINAPI WTMgrCsrEnable(HMGR, UINT, BOOL)
{
    return NotImplemented<BOOL>("_WTMgrCsrEnable - Not Implemented\r\n");
}

BOOL WINAPI WTMgrCsrExt(HMGR, UINT, UINT, LPVOID)
{
    return NotImplemented<BOOL>("_WTMgrCsrExt - Not Implemented\r\n");
}

BOOL WINAPI WTMgrConfigReplaceExA(HMGR, BOOL, LPSTR, LPSTR)
{
    return NotImplemented<BOOL>("_WTMgrConfigReplaceEx - Not Implemented\r\n");
}

// Writes the same trace text as the ANSI form, so the trace does not tell which of the two was
// called.
BOOL WINAPI WTMgrConfigReplaceExW(HMGR, BOOL, LPWSTR, LPWSTR)
{
    return NotImplemented<BOOL>("_WTMgrConfigReplaceEx - Not Implemented\r\n");
}

// Packet hooks are not offered; the installers answer no hook without a trace line.
HWTHOOK WINAPI WTMgrPacketHookExA(HMGR, int, LPSTR, LPSTR)
{
    return RunInFrame<HWTHOOK>(nullptr, [] { return HWTHOOK{}; });
}

HWTHOOK WINAPI WTMgrPacketHookExW(HMGR, int, LPWSTR, LPWSTR)
{
    return RunInFrame<HWTHOOK>(nullptr, [] { return HWTHOOK{}; });
}

// The two installers above hand out only null hooks, so there is nothing to remove; the answer is
// FALSE whatever handle is passed.
BOOL WINAPI WTMgrPacketUnhook(HWTHOOK)
{
    return NotImplemented<BOOL>("_WTMgrPacketUnhook - Not Implemented\r\n");
}

// Answers 0 and passes the event to no further hook.
LRESULT WINAPI WTMgrPacketHookNext(HWTHOOK, int, WPARAM, LPARAM)
{
    return NotImplemented<LRESULT>("_WTMgrPacketHookNext - Not Implemented\r\n");
}

}  // extern "C"
