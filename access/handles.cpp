#include "access/handles.h"

#include "access/service_data.h"
#include "diag/trace.h"

namespace {

constexpr std::uint32_t kDefaultContextIndexLimit = 1024;
constexpr std::int32_t kLastTabletIndex = 16;

}  // namespace

BOOL IsValidHCtx(HCTX hCtx)
{
    const std::uint32_t handle = HCtxValue(hCtx);
    if (handle == 0) {
        TRACE_DEBUG("IsValidHCtx - Null hCtx_I\r\n");
        return FALSE;
    }
    if (handle & kHCtxDefaultFlag)
        return TRUE;
    // Without the default flag only a context field of 0 (index −1) gets past the limit.
    const std::int32_t context = GetHCtxContextIndex(handle);
    if (static_cast<std::uint32_t>(context) > kDefaultContextIndexLimit) {
        TRACE_DEBUG("IsValidHCtx - bad nContextIndex (%i)\r\n", static_cast<int>(context));
        return FALSE;
    }
    const std::int32_t tablet = GetHCtxTabletIndex(handle);
    if (tablet >= -1 && tablet <= kLastTabletIndex)
        return TRUE;
    TRACE_DEBUG("IsValidHCtx - bad nTabletIndex (%i)\r\n", static_cast<int>(tablet));
    return FALSE;
}

BOOL IsValidMgrHandle(HMGR hMgr)
{
    if (hMgr == nullptr) {
        TRACE_DEBUG("IsValidMgrHandle - NULL hMgr_I\r\n");
        return FALSE;
    }
    std::uint8_t record[16] = {};
    return GetMgrPlatformData(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hMgr)), record) ? TRUE
                                                                                                          : FALSE;
}

BOOL SetDefaultContext()
{
    TRACE_DEBUG("SetDefaultContext - Not Allowed\r\n");
    return TRUE;
}
