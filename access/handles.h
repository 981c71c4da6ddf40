// Context and manager handles. The library keeps no table of either: a context handle is a bit
// field naming a tablet and a context, a manager handle a number only the service interprets.
//
// Context handle, low 16 bits: context number + 1 (bits 0-9; 1 system and 2 digitizing in a
// default-context handle), the default flag (bit 10), tablet system ID + 1 (bits 11-15; 0 for a
// context on all tablets).
#pragma once

#include <cstdint>

#include "include/wintab.h"

inline constexpr std::uint32_t kHCtxDefaultFlag = 0x400;

inline std::uint32_t HCtxValue(HCTX hCtx)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hCtx));
}

// The handle of context `contextIndex` on the tablet with `systemId`.
constexpr std::uint32_t MakeHCtx(std::int32_t systemId, std::int32_t contextIndex)
{
    return ((static_cast<std::uint32_t>(systemId + 1) << 11) | static_cast<std::uint32_t>(contextIndex + 1)) & 0xFFFF;
}

// The default flag lies inside the mask: a default-context handle gives 1024 or 1025.
constexpr std::int32_t GetHCtxContextIndex(std::uint32_t handle) { return static_cast<std::int32_t>(handle & 0x7FF) - 1; }

// A system ID, −1 for a handle of a context on all tablets.
constexpr std::int32_t GetHCtxTabletIndex(std::uint32_t handle)
{
    return static_cast<std::int32_t>((handle >> 11) & 0x1F) - 1;
}

// A diagnostic: its trace line names what is wrong; callers go on whatever it answers.
BOOL IsValidHCtx(HCTX hCtx);
// Obeyed by its callers: a manager the service does not know is refused.
BOOL IsValidMgrHandle(HMGR hMgr);
// The default contexts cannot be changed; WTSet of one is told it succeeded.
BOOL SetDefaultContext();
