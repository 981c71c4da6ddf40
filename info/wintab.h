// The Wintab records, handles and constants this library speaks, as the Wintab 1.4 interface
// lays them out for 32-bit Windows.
#pragma once

#include <windows.h>

#include <cstddef>

// Each handle points to its own struct tag, so the compiler rejects a manager handle where a
// context handle is expected.
typedef struct HCTX__* HCTX;
typedef struct HMGR__* HMGR;
typedef struct HWTHOOK__* HWTHOOK;
typedef DWORD WTPKT;
// Fixed point with 16 fraction bits: 0x10000 is 1.0 and 0x18000 is 1.5.
typedef DWORD FIX32;
typedef BOOL(WINAPI* WTENUMPROC)(HCTX hCtx, LPARAM lParam);

// Counted in characters, not bytes: the name takes 40 bytes in LOGCONTEXTA and 80 in LOGCONTEXTW.
constexpr int LCNAMELEN = 40;

// One axis's range, unit and resolution. The dialwheel extension, for example, uses 0 to 72 with
// TU_CIRCLE and a resolution of 72 * 0x10000, which is 72.0 steps a turn.
struct AXIS {
    LONG axMin;
    LONG axMax;
    UINT axUnits;
    FIX32 axResolution;
};
// Four 32-bit fields without padding. Applications receive these bytes directly, so the size is
// part of the interface.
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

// 40 bytes of name and 132 of shared fields make 172. WTInfoIfcCtxSaveSize reports this size, so
// changing the record changes that answer too.
struct LOGCONTEXTA {
    char lcName[LCNAMELEN];
    QOR_LOGCONTEXT_FIELDS
};
// Only the name differs, which moves every later field 40 bytes further on: lcOptions is at 80
// here and at 40 in the ANSI record.
struct LOGCONTEXTW {
    WCHAR lcName[LCNAMELEN];
    QOR_LOGCONTEXT_FIELDS
};
#undef QOR_LOGCONTEXT_FIELDS
typedef LOGCONTEXTA* LPLOGCONTEXTA;
typedef LOGCONTEXTW* LPLOGCONTEXTW;

// 33 fields of 4 bytes. Since the tail has the same layout in both records, it can be copied
// between them as one block; only the name needs converting.
constexpr size_t kLogContextTailBytes = 132;
static_assert(sizeof(LOGCONTEXTA) == 172);
static_assert(sizeof(LOGCONTEXTW) == 212);
// These offsets pin the field order at several points. Six fields precede lcPktData, so 40 + 6 * 4
// = 64; eleven precede lcInOrgX, so 40 + 11 * 4 = 84. A field added, dropped or resized in the
// shared list stops the build.
static_assert(offsetof(LOGCONTEXTA, lcOptions) == 40);
static_assert(offsetof(LOGCONTEXTA, lcPktData) == 64);
static_assert(offsetof(LOGCONTEXTA, lcInOrgX) == 84);
static_assert(offsetof(LOGCONTEXTA, lcSensX) == 132);
static_assert(offsetof(LOGCONTEXTA, lcSysMode) == 144);
static_assert(offsetof(LOGCONTEXTA, lcSysSensY) == 168);
static_assert(offsetof(LOGCONTEXTW, lcOptions) == 80);
// Proves for both records that nothing but the shared fields follows the name, which copying the
// tail by its byte count depends on.
static_assert(sizeof(LOGCONTEXTA) - offsetof(LOGCONTEXTA, lcOptions) == kLogContextTailBytes);
static_assert(sizeof(LOGCONTEXTW) - offsetof(LOGCONTEXTW, lcOptions) == kLogContextTailBytes);

// Information categories.
constexpr UINT WTI_INTERFACE = 1;
constexpr UINT WTI_STATUS = 2;
constexpr UINT WTI_DEFCONTEXT = 3;
constexpr UINT WTI_DEFSYSCTX = 4;
// From here on a constant is the base of a range, and the distance from it selects the item: 101
// is device 1, 302 is extension 2.
constexpr UINT WTI_DEVICES = 100;
constexpr UINT WTI_CURSORS = 200;
constexpr UINT WTI_EXTENSIONS = 300;
// The default contexts per device: 401 is the digitizing one of device 1 and 501 its system one.
constexpr UINT WTI_DDCTXS = 400;
constexpr UINT WTI_DSCTXS = 500;
