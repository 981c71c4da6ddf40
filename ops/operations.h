// The Wintab operations behind the standard exports. Each checks its arguments, talks to the
// tablet service and answers the Wintab result, 0 meaning failure.
#pragma once

#include <array>
#include <cstdint>

#include "include/wintab.h"

// What an open learned of the service's tablets on its way, asking nothing more for it: how many
// are switched on, and the system ID of each tablet index it looked at (−1 where it did not).
struct TabletsSeen {
    std::uint32_t switchedOn = 0;
    std::array<std::int32_t, 16> systemIds{};
    bool operator==(const TabletsSeen&) const = default;
};

HCTX _WTOpen(HWND hWnd, LPLOGCONTEXTA lpLogCtx, BOOL fEnable, TabletsSeen* seen = nullptr);
BOOL _WTClose(HCTX hCtx);
BOOL _WTEnable(HCTX hCtx, BOOL fEnable);
BOOL _WTOverlap(HCTX hCtx, BOOL fToTop);
BOOL _WTGet(HCTX hCtx, LPLOGCONTEXTA lpLogCtx);
BOOL _WTSet(HCTX hCtx, LPLOGCONTEXTA lpLogCtx);
BOOL _WTExtGet(HCTX hCtx, UINT wExt, LPVOID lpData);
BOOL _WTExtSet(HCTX hCtx, UINT wExt, LPVOID lpData);
HCTX _WTRestore(HWND hWnd, LPVOID lpSaveInfo, BOOL fEnable, TabletsSeen* seen = nullptr);

int _WTPacketsGet(HCTX hCtx, int cMaxPkts, LPVOID lpPkts);
BOOL _WTPacket(HCTX hCtx, UINT wSerial, LPVOID lpPkt);
int _WTPacketsPeek(HCTX hCtx, int cMaxPkts, LPVOID lpPkts);
int _WTDataGet(HCTX hCtx, UINT wBegin, UINT wEnd, int cMaxPkts, LPVOID lpPkts, LPINT lpNPkts);
int _WTDataPeek(HCTX hCtx, UINT wBegin, UINT wEnd, int cMaxPkts, LPVOID lpPkts, LPINT lpNPkts);
int _WTQueueSizeGet(HCTX hCtx);
BOOL _WTQueueSizeSet(HCTX hCtx, int nPkts);
BOOL _WTQueuePacketsEx(HCTX hCtx, UINT* lpOld, UINT* lpNew);

// The window must exist and wMsgBase be at least 0x400; the result is the low 16 bits of the
// service's number.
HMGR _WTMgrOpen(HWND hWnd, UINT wMsgBase);
BOOL _WTMgrClose(HMGR hMgr);
// FALSE also when the callback itself ends the enumeration by returning 0.
BOOL _WTMgrContextEnumCommon(HMGR hMgr, WTENUMPROC lpEnumFunc, LPARAM lParam);
// For an all-tablets context this is the owner of the copy on the first tablet.
HWND _WTMgrContextOwner(HMGR hMgr, HCTX hCtx);
// Names system ID 0: 0xC01 for the system context, 0xC02 for digitizing.
HCTX _WTMgrDefContext(HMGR hMgr, BOOL fSystem);
// wDevice is a system ID: 2 gives 0x1C01 for the system context, and 0xFFFFFFFF wraps to tablet
// field 0, giving 0x401.
HCTX _WTMgrDefContextEx(HMGR hMgr, UINT wDevice, BOOL fSystem);
BOOL _WTMgrCsrButtonMap(HMGR hMgr, UINT wCursor, LPBYTE lpLogBtns, LPBYTE lpSysBtns);
BOOL _WTMgrCsrPressureBtnMarks(HMGR hMgr, UINT wCsr, DWORD lpNMarks, DWORD lpTMarks);
BOOL _WTMgrCsrPressureBtnMarksEx(HMGR hMgr, UINT wCsr, UINT* lpNMarks, UINT* lpTMarks);
BOOL _WTMgrCsrPressureResponse(HMGR hMgr, UINT wCsr, UINT* lpNResp, UINT* lpTResp);
