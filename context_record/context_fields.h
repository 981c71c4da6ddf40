// One LOGCONTEXT field of an open context on one tablet, each read or written with the service
// parameters that hold it. Every function answers 0, or kCtxRequestFailed when a request failed;
// a Set the service answers without data has succeeded.
#pragma once

#include <cstdint>

#include "include/wintab.h"

// This is 0xFFFF held in 32 bits, not -1. It cannot be confused with a field whose value is 65535,
// because values come back through the reference and only the outcome is returned.
inline constexpr std::uint32_t kCtxRequestFailed = 65535;

// The three signed coordinates of an origin, extent or sensitivity value.
struct CtxTriple {
    // The service's order, each sent as 32 little-endian bits; a triple is read or written whole,
    // so changing one coordinate takes a Get first.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
};

// The buffer itself is used for the exchange, so initialise it before the call.
std::uint32_t GetInfoCtxName(std::uint32_t tablet, std::uint32_t handle, char (&name)[LCNAMELEN]);
// Joins two service values and changes the output only when both were read. The result can contain
// bit 0x0010, which is no Wintab option.
std::uint32_t GetInfoCtxOptions(std::uint32_t tablet, std::uint32_t handle, UINT& options);
// Needs two successful answers, the context's own status and its overlap value, and combines them
// with OR.
std::uint32_t GetInfoCtxStatus(std::uint32_t tablet, std::uint32_t handle, UINT& status);
std::uint32_t GetInfoCtxLocks(std::uint32_t tablet, std::uint32_t handle, UINT& locks);
std::uint32_t GetInfoCtxMsgBase(std::uint32_t tablet, std::uint32_t handle, UINT& msgBase);
// Worked out from the handle alone; it makes no request and always returns 0.
std::uint32_t GetInfoCtxDevice(std::uint32_t tablet, std::uint32_t handle, UINT& device);
// For this and the other number and triple reads, the output keeps its old value when the request
// fails.
std::uint32_t GetInfoCtxPktRate(std::uint32_t tablet, std::uint32_t handle, UINT& rate);
std::uint32_t GetInfoCtxPktData(std::uint32_t tablet, std::uint32_t handle, WTPKT& items);
std::uint32_t GetInfoCtxPktMode(std::uint32_t tablet, std::uint32_t handle, WTPKT& items);
std::uint32_t GetInfoCtxMoveMask(std::uint32_t tablet, std::uint32_t handle, WTPKT& items);
std::uint32_t GetInfoCtxBtnDnMask(std::uint32_t tablet, std::uint32_t handle, DWORD& buttons);
std::uint32_t GetInfoCtxBtnUpMask(std::uint32_t tablet, std::uint32_t handle, DWORD& buttons);
// The y of the input origin is in the service's sense, not turned round as it is for a template.
std::uint32_t GetInfoCtxInOrg(std::uint32_t tablet, std::uint32_t handle, CtxTriple& origin);
std::uint32_t GetInfoCtxInExt(std::uint32_t tablet, std::uint32_t handle, CtxTriple& extent);
std::uint32_t GetInfoCtxOutOrg(std::uint32_t tablet, std::uint32_t handle, CtxTriple& origin);
std::uint32_t GetInfoCtxOutExt(std::uint32_t tablet, std::uint32_t handle, CtxTriple& extent);
std::uint32_t GetInfoCtxSens(std::uint32_t tablet, std::uint32_t handle, CtxTriple& sensitivity);
std::uint32_t GetInfoCtxSysMode(std::uint32_t tablet, std::uint32_t handle, BOOL& sysMode);
std::uint32_t GetInfoCtxSysOrg(std::uint32_t tablet, std::uint32_t handle, CtxTriple& origin);
std::uint32_t GetInfoCtxSysExt(std::uint32_t tablet, std::uint32_t handle, CtxTriple& extent);
std::uint32_t GetInfoCtxSysSens(std::uint32_t tablet, std::uint32_t handle, CtxTriple& sensitivity);

// The name goes as 40 bytes, zero after its terminator: those bytes of `name` become zero first.
std::uint32_t SetInfoCtxName(std::uint32_t tablet, std::uint32_t handle, char (&name)[LCNAMELEN]);
// Keeps only the bits 0xC01F and always adds 0x0010. A failure can leave the platform half written
// and the mapping half not.
std::uint32_t SetInfoCtxOptions(std::uint32_t tablet, std::uint32_t handle, UINT options);
// Takes the low 16 bits, and reads the platform record before writing it, so either request can
// make it fail.
std::uint32_t SetInfoCtxMsgBase(std::uint32_t tablet, std::uint32_t handle, UINT msgBase);
std::uint32_t SetInfoCtxPktRate(std::uint32_t tablet, std::uint32_t handle, UINT rate);
std::uint32_t SetInfoCtxPktData(std::uint32_t tablet, std::uint32_t handle, WTPKT items);
std::uint32_t SetInfoCtxPktMode(std::uint32_t tablet, std::uint32_t handle, WTPKT items);
std::uint32_t SetInfoCtxMoveMask(std::uint32_t tablet, std::uint32_t handle, WTPKT items);
std::uint32_t SetInfoCtxBtnDnMask(std::uint32_t tablet, std::uint32_t handle, DWORD buttons);
std::uint32_t SetInfoCtxBtnUpMask(std::uint32_t tablet, std::uint32_t handle, DWORD buttons);
// The triples are sent unchecked and unconverted, negative coordinates included.
std::uint32_t SetInfoCtxInOrg(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& origin);
std::uint32_t SetInfoCtxInExt(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& extent);
std::uint32_t SetInfoCtxOutOrg(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& origin);
std::uint32_t SetInfoCtxOutExt(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& extent);
std::uint32_t SetInfoCtxSens(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& sensitivity);
// Pass TRUE or FALSE: only the lowest byte reaches the service.
std::uint32_t SetInfoCtxSysMode(std::uint32_t tablet, std::uint32_t handle, BOOL sysMode);
std::uint32_t SetInfoCtxSysOrg(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& origin);
std::uint32_t SetInfoCtxSysExt(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& extent);
std::uint32_t SetInfoCtxSysSens(std::uint32_t tablet, std::uint32_t handle, const CtxTriple& sensitivity);
// Locks travel as 16 bits, so higher bits are dropped.
std::uint32_t SetInfoCtxLocks(std::uint32_t tablet, std::uint32_t handle, UINT locks);
// The service's origin mark, 1, which ends a context's configuration.
std::uint32_t SetInfoCtxOrigin(std::uint32_t tablet, std::uint32_t handle);
