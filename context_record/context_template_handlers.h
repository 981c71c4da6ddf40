// The item handlers of the context templates. `device` is a tablet's system ID (−1, for all
// tablets, reaches only WTInfoCtxDevice); flavour 1 is the digitizing template, 0 the system one,
// and only the options and the output rectangle depend on it. A `dimension` is 0, 1, 2 for x, y,
// z (the system fields take 0 and 1). Each answers 4, or 0 for a failure that leaves the output
// as it was; with a null output 4 at once. WTInfoCtxName answers its field's size.
#pragma once

#include <windows.h>

#include <cstdint>

UINT WTInfoCtxName(std::int32_t device, int flavour, LPVOID lpOutput, int wide);
UINT WTInfoCtxOptions(std::int32_t device, int flavour, LPVOID lpOutput);
UINT WTInfoCtxStatus(std::int32_t device, int flavour, LPVOID lpOutput);
UINT WTInfoCtxLocks(std::int32_t device, int flavour, LPVOID lpOutput);
UINT WTInfoCtxMsgBase(std::int32_t device, int flavour, LPVOID lpOutput);
UINT WTInfoCtxDevice(std::int32_t device, int flavour, LPVOID lpOutput);
UINT WTInfoCtxPktRate(std::int32_t device, int flavour, LPVOID lpOutput);
UINT WTInfoCtxPktData(std::int32_t device, int flavour, LPVOID lpOutput);
UINT WTInfoCtxPktMode(std::int32_t device, int flavour, LPVOID lpOutput);
UINT WTInfoCtxMoveMask(std::int32_t device, int flavour, LPVOID lpOutput);
UINT WTInfoCtxBtnDnMask(std::int32_t device, int flavour, LPVOID lpOutput);
UINT WTInfoCtxBtnUpMask(std::int32_t device, int flavour, LPVOID lpOutput);
UINT WTInfoCtxSysMode(std::int32_t device, int flavour, LPVOID lpOutput);

UINT WTInfoCtxInOrg(std::int32_t device, int flavour, int dimension, LPVOID lpOutput);
UINT WTInfoCtxInExt(std::int32_t device, int flavour, int dimension, LPVOID lpOutput);
UINT WTInfoCtxOutOrg(std::int32_t device, int flavour, int dimension, LPVOID lpOutput);
UINT WTInfoCtxOutExt(std::int32_t device, int flavour, int dimension, LPVOID lpOutput);
UINT WTInfoCtxSens(std::int32_t device, int flavour, int dimension, LPVOID lpOutput);
UINT WTInfoCtxSysOrg(std::int32_t device, int flavour, int dimension, LPVOID lpOutput);
UINT WTInfoCtxSysExt(std::int32_t device, int flavour, int dimension, LPVOID lpOutput);
UINT WTInfoCtxSysSens(std::int32_t device, int flavour, int dimension, LPVOID lpOutput);
