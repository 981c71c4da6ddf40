// The public header of Qor_Tablet.dll: the Wintab 1.4 records, handles, constants and functions,
// as the interface lays them out for 32-bit Windows. A C++ application compiles against it with
// this folder on its include path (#include "wintab.h") and loads the library as Wintab32.dll,
// by name or through an import library; the library, tablet-sim and the tools compile against
// the same file.
#pragma once

#include <windows.h>

#include <cstddef>

typedef struct HCTX__* HCTX;
typedef struct HMGR__* HMGR;
typedef struct HWTHOOK__* HWTHOOK;
typedef DWORD WTPKT;
typedef DWORD FIX32;
typedef BOOL(WINAPI* WTENUMPROC)(HCTX hCtx, LPARAM lParam);

constexpr int LCNAMELEN = 40;

struct AXIS {
    LONG axMin;
    LONG axMax;
    UINT axUnits;
    FIX32 axResolution;
};
static_assert(sizeof(AXIS) == 16);

// Everything after the name is shared by both records: 33 32-bit fields, 132 bytes.
#define QOR_LOGCONTEXT_FIELDS                                                                    \
    UINT lcOptions;                                                                              \
    UINT lcStatus;                                                                               \
    UINT lcLocks;                                                                                \
    UINT lcMsgBase;                                                                              \
    UINT lcDevice;                                                                               \
    UINT lcPktRate;                                                                              \
    WTPKT lcPktData;                                                                             \
    WTPKT lcPktMode;                                                                             \
    WTPKT lcMoveMask;                                                                            \
    DWORD lcBtnDnMask;                                                                           \
    DWORD lcBtnUpMask;                                                                           \
    LONG lcInOrgX, lcInOrgY, lcInOrgZ;                                                           \
    LONG lcInExtX, lcInExtY, lcInExtZ;                                                           \
    LONG lcOutOrgX, lcOutOrgY, lcOutOrgZ;                                                        \
    LONG lcOutExtX, lcOutExtY, lcOutExtZ;                                                        \
    FIX32 lcSensX, lcSensY, lcSensZ;                                                             \
    BOOL lcSysMode;                                                                              \
    int lcSysOrgX, lcSysOrgY;                                                                    \
    int lcSysExtX, lcSysExtY;                                                                    \
    FIX32 lcSysSensX, lcSysSensY;

struct LOGCONTEXTA {
    char lcName[LCNAMELEN];
    QOR_LOGCONTEXT_FIELDS
};
struct LOGCONTEXTW {
    WCHAR lcName[LCNAMELEN];
    QOR_LOGCONTEXT_FIELDS
};
#undef QOR_LOGCONTEXT_FIELDS
typedef LOGCONTEXTA* LPLOGCONTEXTA;
typedef LOGCONTEXTW* LPLOGCONTEXTW;

constexpr size_t kLogContextTailBytes = 132;
static_assert(sizeof(LOGCONTEXTA) == 172);
static_assert(sizeof(LOGCONTEXTW) == 212);
static_assert(offsetof(LOGCONTEXTA, lcOptions) == 40);
static_assert(offsetof(LOGCONTEXTA, lcPktData) == 64);
static_assert(offsetof(LOGCONTEXTA, lcInOrgX) == 84);
static_assert(offsetof(LOGCONTEXTA, lcSensX) == 132);
static_assert(offsetof(LOGCONTEXTA, lcSysMode) == 144);
static_assert(offsetof(LOGCONTEXTA, lcSysSensY) == 168);
static_assert(offsetof(LOGCONTEXTW, lcOptions) == 80);
static_assert(sizeof(LOGCONTEXTA) - offsetof(LOGCONTEXTA, lcOptions) == kLogContextTailBytes);
static_assert(sizeof(LOGCONTEXTW) - offsetof(LOGCONTEXTW, lcOptions) == kLogContextTailBytes);

// Information categories.
constexpr UINT WTI_INTERFACE = 1;
constexpr UINT WTI_STATUS = 2;
constexpr UINT WTI_DEFCONTEXT = 3;
constexpr UINT WTI_DEFSYSCTX = 4;
constexpr UINT WTI_DEVICES = 100;
constexpr UINT WTI_CURSORS = 200;
constexpr UINT WTI_EXTENSIONS = 300;
constexpr UINT WTI_DDCTXS = 400;
constexpr UINT WTI_DSCTXS = 500;

// Indices of the interface, status, context, device and cursor categories; index 0 asks for all
// items.
constexpr UINT IFC_WINTABID = 1;
constexpr UINT IFC_SPECVERSION = 2;
constexpr UINT IFC_IMPLVERSION = 3;
constexpr UINT IFC_NDEVICES = 4;
constexpr UINT IFC_NCURSORS = 5;
constexpr UINT IFC_NCONTEXTS = 6;
constexpr UINT IFC_CTXOPTIONS = 7;
constexpr UINT IFC_CTXSAVESIZE = 8;
constexpr UINT IFC_NEXTENSIONS = 9;
constexpr UINT IFC_NMANAGERS = 10;

constexpr UINT STA_CONTEXTS = 1;
constexpr UINT STA_SYSCTXS = 2;
constexpr UINT STA_PKTRATE = 3;
constexpr UINT STA_PKTDATA = 4;
constexpr UINT STA_MANAGERS = 5;
constexpr UINT STA_SYSTEM = 6;
constexpr UINT STA_BUTTONUSE = 7;
constexpr UINT STA_SYSBTNUSE = 8;

constexpr UINT CTX_NAME = 1;
constexpr UINT CTX_OPTIONS = 2;
constexpr UINT CTX_STATUS = 3;
constexpr UINT CTX_LOCKS = 4;
constexpr UINT CTX_MSGBASE = 5;
constexpr UINT CTX_DEVICE = 6;
constexpr UINT CTX_PKTRATE = 7;
constexpr UINT CTX_PKTDATA = 8;
constexpr UINT CTX_PKTMODE = 9;
constexpr UINT CTX_MOVEMASK = 10;
constexpr UINT CTX_BTNDNMASK = 11;
constexpr UINT CTX_BTNUPMASK = 12;
constexpr UINT CTX_INORGX = 13;
constexpr UINT CTX_INORGY = 14;
constexpr UINT CTX_INORGZ = 15;
constexpr UINT CTX_INEXTX = 16;
constexpr UINT CTX_INEXTY = 17;
constexpr UINT CTX_INEXTZ = 18;
constexpr UINT CTX_OUTORGX = 19;
constexpr UINT CTX_OUTORGY = 20;
constexpr UINT CTX_OUTORGZ = 21;
constexpr UINT CTX_OUTEXTX = 22;
constexpr UINT CTX_OUTEXTY = 23;
constexpr UINT CTX_OUTEXTZ = 24;
constexpr UINT CTX_SENSX = 25;
constexpr UINT CTX_SENSY = 26;
constexpr UINT CTX_SENSZ = 27;
constexpr UINT CTX_SYSMODE = 28;
constexpr UINT CTX_SYSORGX = 29;
constexpr UINT CTX_SYSORGY = 30;
constexpr UINT CTX_SYSEXTX = 31;
constexpr UINT CTX_SYSEXTY = 32;
constexpr UINT CTX_SYSSENSX = 33;
constexpr UINT CTX_SYSSENSY = 34;

constexpr UINT DVC_NAME = 1;
constexpr UINT DVC_HARDWARE = 2;
constexpr UINT DVC_NCSRTYPES = 3;
constexpr UINT DVC_FIRSTCSR = 4;
constexpr UINT DVC_PKTRATE = 5;
constexpr UINT DVC_PKTDATA = 6;
constexpr UINT DVC_PKTMODE = 7;
constexpr UINT DVC_CSRDATA = 8;
constexpr UINT DVC_XMARGIN = 9;
constexpr UINT DVC_YMARGIN = 10;
constexpr UINT DVC_ZMARGIN = 11;
constexpr UINT DVC_X = 12;
constexpr UINT DVC_Y = 13;
constexpr UINT DVC_Z = 14;
constexpr UINT DVC_NPRESSURE = 15;
constexpr UINT DVC_TPRESSURE = 16;
constexpr UINT DVC_ORIENTATION = 17;
constexpr UINT DVC_ROTATION = 18;
constexpr UINT DVC_PNPID = 19;

constexpr UINT CSR_NAME = 1;
constexpr UINT CSR_ACTIVE = 2;
constexpr UINT CSR_PKTDATA = 3;
constexpr UINT CSR_BUTTONS = 4;
constexpr UINT CSR_BUTTONBITS = 5;
constexpr UINT CSR_BTNNAMES = 6;
constexpr UINT CSR_BUTTONMAP = 7;
constexpr UINT CSR_SYSBTNMAP = 8;
constexpr UINT CSR_NPBUTTON = 9;
constexpr UINT CSR_NPBTNMARKS = 10;
constexpr UINT CSR_NPRESPONSE = 11;
constexpr UINT CSR_TPBUTTON = 12;
constexpr UINT CSR_TPBTNMARKS = 13;
constexpr UINT CSR_TPRESPONSE = 14;
constexpr UINT CSR_PHYSID = 15;
constexpr UINT CSR_MODE = 16;
constexpr UINT CSR_MINPKTDATA = 17;
constexpr UINT CSR_MINBUTTONS = 18;
constexpr UINT CSR_CAPABILITIES = 19;
constexpr UINT CSR_TYPE = 20;

// Indices of the extension category; EXT_CURSORS + n and EXT_DEVICES + n name a cursor and a
// device.
constexpr UINT EXT_NAME = 1;
constexpr UINT EXT_TAG = 2;
constexpr UINT EXT_MASK = 3;
constexpr UINT EXT_SIZE = 4;
constexpr UINT EXT_AXES = 5;
constexpr UINT EXT_DEFAULT = 6;
constexpr UINT EXT_DEFCONTEXT = 7;
constexpr UINT EXT_DEFSYSCTX = 8;
constexpr UINT EXT_CURSORS = 9;
constexpr UINT EXT_DEVICES = 110;

// Axis units.
constexpr UINT TU_NONE = 0;
constexpr UINT TU_INCHES = 1;
constexpr UINT TU_CENTIMETERS = 2;
constexpr UINT TU_CIRCLE = 3;

// Cursor capabilities.
constexpr UINT CRC_MULTIMODE = 0x0001;
constexpr UINT CRC_AGGREGATE = 0x0002;
constexpr UINT CRC_INVERT = 0x0004;

// System button actions of the mouse buttons.
constexpr BYTE SBN_NONE = 0x00;
constexpr BYTE SBN_LCLICK = 0x01;
constexpr BYTE SBN_LDBLCLICK = 0x02;
constexpr BYTE SBN_LDRAG = 0x03;
constexpr BYTE SBN_RCLICK = 0x04;
constexpr BYTE SBN_RDBLCLICK = 0x05;
constexpr BYTE SBN_RDRAG = 0x06;
constexpr BYTE SBN_MCLICK = 0x07;
constexpr BYTE SBN_MDBLCLICK = 0x08;
constexpr BYTE SBN_MDRAG = 0x09;

// Context options and status.
constexpr UINT CXO_SYSTEM = 0x0001;
constexpr UINT CXO_PEN = 0x0002;
constexpr UINT CXO_MESSAGES = 0x0004;
constexpr UINT CXO_CSRMESSAGES = 0x0008;
constexpr UINT CXO_MGNINSIDE = 0x4000;
constexpr UINT CXO_MARGIN = 0x8000;
constexpr UINT CXS_DISABLED = 0x0001;
constexpr UINT CXS_OBSCURED = 0x0002;
constexpr UINT CXS_ONTOP = 0x0004;

// Packet items: a packet holds the items of its context's lcPktData in this order; each is 4
// bytes but orientation and rotation, 12.
constexpr WTPKT PK_CONTEXT = 0x0001;
constexpr WTPKT PK_STATUS = 0x0002;
constexpr WTPKT PK_TIME = 0x0004;
constexpr WTPKT PK_CHANGED = 0x0008;
constexpr WTPKT PK_SERIAL_NUMBER = 0x0010;
constexpr WTPKT PK_CURSOR = 0x0020;
constexpr WTPKT PK_BUTTONS = 0x0040;
constexpr WTPKT PK_X = 0x0080;
constexpr WTPKT PK_Y = 0x0100;
constexpr WTPKT PK_Z = 0x0200;
constexpr WTPKT PK_NORMAL_PRESSURE = 0x0400;
constexpr WTPKT PK_TANGENT_PRESSURE = 0x0800;
constexpr WTPKT PK_ORIENTATION = 0x1000;
constexpr WTPKT PK_ROTATION = 0x2000;

// pkStatus bits.
constexpr UINT TPS_PROXIMITY = 0x0001;
constexpr UINT TPS_QUEUE_ERR = 0x0002;
constexpr UINT TPS_MARGIN = 0x0004;
constexpr UINT TPS_GRAB = 0x0008;
constexpr UINT TPS_INVERT = 0x0010;

// Relative pkButtons: the high word says what the button of the low word did.
constexpr UINT TBN_NONE = 0;
constexpr UINT TBN_UP = 1;
constexpr UINT TBN_DOWN = 2;

// Messages, at the context's lcMsgBase + (message − WT_DEFBASE).
constexpr UINT WT_DEFBASE = 0x7FF0;
constexpr UINT WT_MAXOFFSET = 0xF;
constexpr UINT WT_PACKET = WT_DEFBASE + 0;
constexpr UINT WT_CTXOPEN = WT_DEFBASE + 1;
constexpr UINT WT_CTXCLOSE = WT_DEFBASE + 2;
constexpr UINT WT_CTXUPDATE = WT_DEFBASE + 3;
constexpr UINT WT_CTXOVERLAP = WT_DEFBASE + 4;
constexpr UINT WT_PROXIMITY = WT_DEFBASE + 5;
constexpr UINT WT_INFOCHANGE = WT_DEFBASE + 6;
constexpr UINT WT_CSRCHANGE = WT_DEFBASE + 7;
constexpr UINT WT_PACKETEXT = WT_DEFBASE + 8;

// The functions, as the library exports them (undecorated names).
extern "C" {
UINT WINAPI WTInfoA(UINT wCategory, UINT nIndex, LPVOID lpOutput);
UINT WINAPI WTInfoW(UINT wCategory, UINT nIndex, LPVOID lpOutput);
HCTX WINAPI WTOpenA(HWND hWnd, LPLOGCONTEXTA lpLogCtx, BOOL fEnable);
HCTX WINAPI WTOpenW(HWND hWnd, LPLOGCONTEXTW lpLogCtx, BOOL fEnable);
BOOL WINAPI WTClose(HCTX hCtx);
int WINAPI WTPacketsGet(HCTX hCtx, int cMaxPkts, LPVOID lpPkts);
BOOL WINAPI WTPacket(HCTX hCtx, UINT wSerial, LPVOID lpPkt);
BOOL WINAPI WTEnable(HCTX hCtx, BOOL fEnable);
BOOL WINAPI WTOverlap(HCTX hCtx, BOOL fToTop);
BOOL WINAPI WTConfig(HCTX hCtx, HWND hWnd);
BOOL WINAPI WTGetA(HCTX hCtx, LPLOGCONTEXTA lpLogCtx);
BOOL WINAPI WTGetW(HCTX hCtx, LPLOGCONTEXTW lpLogCtx);
BOOL WINAPI WTSetA(HCTX hCtx, LPLOGCONTEXTA lpLogCtx);
BOOL WINAPI WTSetW(HCTX hCtx, LPLOGCONTEXTW lpLogCtx);
BOOL WINAPI WTExtGet(HCTX hCtx, UINT wExt, LPVOID lpData);
BOOL WINAPI WTExtSet(HCTX hCtx, UINT wExt, LPVOID lpData);
BOOL WINAPI WTSave(HCTX hCtx, LPVOID lpSaveInfo);
HCTX WINAPI WTRestore(HWND hWnd, LPVOID lpSaveInfo, BOOL fEnable);
int WINAPI WTPacketsPeek(HCTX hCtx, int cMaxPkts, LPVOID lpPkts);
int WINAPI WTDataGet(HCTX hCtx, UINT wBegin, UINT wEnd, int cMaxPkts, LPVOID lpPkts, LPINT lpNPkts);
int WINAPI WTDataPeek(HCTX hCtx, UINT wBegin, UINT wEnd, int cMaxPkts, LPVOID lpPkts, LPINT lpNPkts);
int WINAPI WTQueueSizeGet(HCTX hCtx);
BOOL WINAPI WTQueueSizeSet(HCTX hCtx, int nPkts);
BOOL WINAPI WTQueuePacketsEx(HCTX hCtx, UINT* lpOld, UINT* lpNew);

HMGR WINAPI WTMgrOpen(HWND hWnd, UINT wMsgBase);
BOOL WINAPI WTMgrClose(HMGR hMgr);
BOOL WINAPI WTMgrContextEnum(HMGR hMgr, WTENUMPROC lpEnumFunc, LPARAM lParam);
HWND WINAPI WTMgrContextOwner(HMGR hMgr, HCTX hCtx);
HCTX WINAPI WTMgrDefContext(HMGR hMgr, BOOL fSystem);
HCTX WINAPI WTMgrDefContextEx(HMGR hMgr, UINT wDevice, BOOL fSystem);
UINT WINAPI WTMgrDeviceConfig(HMGR hMgr, UINT wDevice, HWND hWnd);
BOOL WINAPI WTMgrExt(HMGR hMgr, UINT wExt, LPVOID lpData);
BOOL WINAPI WTMgrCsrEnable(HMGR hMgr, UINT wCursor, BOOL fEnable);
BOOL WINAPI WTMgrCsrButtonMap(HMGR hMgr, UINT wCursor, LPBYTE lpLogBtns, LPBYTE lpSysBtns);
BOOL WINAPI WTMgrCsrPressureBtnMarks(HMGR hMgr, UINT wCsr, DWORD lpNMarks, DWORD lpTMarks);
BOOL WINAPI WTMgrCsrPressureBtnMarksEx(HMGR hMgr, UINT wCsr, UINT* lpNMarks, UINT* lpTMarks);
BOOL WINAPI WTMgrCsrPressureResponse(HMGR hMgr, UINT wCsr, UINT* lpNResp, UINT* lpTResp);
BOOL WINAPI WTMgrCsrExt(HMGR hMgr, UINT wCsr, UINT wExt, LPVOID lpData);
BOOL WINAPI WTMgrConfigReplaceExA(HMGR hMgr, BOOL fInstall, LPSTR lpszModule, LPSTR lpszCfgProc);
BOOL WINAPI WTMgrConfigReplaceExW(HMGR hMgr, BOOL fInstall, LPWSTR lpszModule, LPWSTR lpszCfgProc);
HWTHOOK WINAPI WTMgrPacketHookExA(HMGR hMgr, int nType, LPSTR lpszModule, LPSTR lpszHookProc);
HWTHOOK WINAPI WTMgrPacketHookExW(HMGR hMgr, int nType, LPWSTR lpszModule, LPWSTR lpszHookProc);
BOOL WINAPI WTMgrPacketUnhook(HWTHOOK hHook);
LRESULT WINAPI WTMgrPacketHookNext(HWTHOOK hHook, int nCode, WPARAM wParam, LPARAM lParam);
}
