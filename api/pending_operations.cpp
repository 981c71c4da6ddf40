// Operations whose service conversations are not built yet. Each answers its failure value, so
// the exports already run their real frame (lock, dump, call-result line) around them. An
// operation leaves this file when its real implementation arrives.
#include "ops/operations.h"
#include "ops/vendor_operations.h"

HMGR _WTMgrOpen(HWND, UINT) { return nullptr; }
BOOL _WTMgrClose(HMGR) { return FALSE; }
BOOL _WTMgrContextEnumCommon(HMGR, WTENUMPROC, LPARAM) { return FALSE; }
HWND _WTMgrContextOwner(HMGR, HCTX) { return nullptr; }
HCTX _WTMgrDefContext(HMGR, BOOL) { return nullptr; }
HCTX _WTMgrDefContextEx(HMGR, UINT, BOOL) { return nullptr; }
BOOL _WTMgrCsrButtonMap(HMGR, UINT, LPBYTE, LPBYTE) { return FALSE; }
BOOL _WTMgrCsrPressureBtnMarks(HMGR, UINT, DWORD, DWORD) { return FALSE; }
BOOL _WTMgrCsrPressureBtnMarksEx(HMGR, UINT, UINT*, UINT*) { return FALSE; }
BOOL _WTMgrCsrPressureResponse(HMGR, UINT, UINT*, UINT*) { return FALSE; }

BOOL _OrvelaDoSpecialContextHandling(UINT) { return FALSE; }
