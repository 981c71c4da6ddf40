#include "context_record/context_translation.h"

#include <cstring>
#include <optional>

#include "access/device_axes.h"
#include "access/handles.h"
#include "access/service_data.h"
#include "context_record/context_fields.h"
#include "diag/trace.h"

namespace {

constexpr UINT kAxisSize = sizeof(AXIS);
constexpr int kXAxis = 0;
constexpr int kYAxis = 1;
constexpr std::uint32_t kRestrictedContext = 0x200;

HCTX AsHCtx(std::uint32_t handle) { return reinterpret_cast<HCTX>(static_cast<std::uintptr_t>(handle)); }

// The tablet's y range, axMax − axMin + 1; nothing when the axis cannot be read.
std::optional<std::uint32_t> TabletHeight(std::int32_t tablet, int dimension)
{
    AXIS axis = {};
    if (WTInfoDvcDim(tablet, dimension, &axis) != kAxisSize)
        return std::nullopt;
    return static_cast<std::uint32_t>(axis.axMax) - static_cast<std::uint32_t>(axis.axMin) + 1;
}

// Wintab's input origin y counts upwards from the bottom of the tablet, the service's downwards
// from the top; the same turn serves both ways. 32-bit wrapping, as the fields hold it.
LONG TurnY(std::uint32_t height, LONG y, LONG extentY)
{
    return static_cast<LONG>(height - static_cast<std::uint32_t>(y) - static_cast<std::uint32_t>(extentY));
}

bool Failed(std::uint32_t answer, const char* line)
{
    if (answer != kCtxRequestFailed)
        return false;
    TRACE_DEBUG("%s", line);
    return true;
}

// The reads of GetContext after the name and the axis, in their order; false at the first
// failure, after its trace line.
bool ReadFields(std::uint32_t tablet, std::uint32_t handle, bool allTablets, std::uint32_t height,
                LOGCONTEXTA& record)
{
    if (Failed(GetInfoCtxOptions(tablet, handle, record.lcOptions), "GetContext - GetInfoCtxOptions failed\r\n") ||
        Failed(GetInfoCtxStatus(tablet, handle, record.lcStatus), "GetContext - GetInfoCtxStatus failed\r\n") ||
        Failed(GetInfoCtxLocks(tablet, handle, record.lcLocks), "GetContext - GetInfoCtxLocks failed\r\n") ||
        Failed(GetInfoCtxMsgBase(tablet, handle, record.lcMsgBase), "GetContext - GetInfoCtxMsgBase failed\r\n"))
        return false;
    if (allTablets)
        record.lcDevice = static_cast<UINT>(-1);
    else
        GetInfoCtxDevice(tablet, handle, record.lcDevice);
    if (Failed(GetInfoCtxPktRate(tablet, handle, record.lcPktRate), "GetContext - GetInfoCtxPktRate failed\r\n") ||
        Failed(GetInfoCtxPktData(tablet, handle, record.lcPktData), "GetContext - GetInfoCtxPktData failed\r\n") ||
        Failed(GetInfoCtxPktMode(tablet, handle, record.lcPktMode), "GetContext - GetInfoCtxPktMode failed\r\n") ||
        Failed(GetInfoCtxMoveMask(tablet, handle, record.lcMoveMask), "GetContext - GetInfoCtxMoveMask failed\r\n") ||
        Failed(GetInfoCtxBtnDnMask(tablet, handle, record.lcBtnDnMask),
               "GetContext - GetInfoCtxBtnDnMask failed\r\n") ||
        Failed(GetInfoCtxBtnUpMask(tablet, handle, record.lcBtnUpMask), "GetContext - GetInfoCtxBtnUpMask failed\r\n"))
        return false;
    CtxTriple inOrg, inExt, outOrg, outExt, sens, sysOrg, sysExt, sysSens;
    if (Failed(GetInfoCtxInOrg(tablet, handle, inOrg), "GetContext - GetInfoCtxInOrg failed\r\n"))
        return false;
    record.lcInOrgX = inOrg.x, record.lcInOrgY = inOrg.y, record.lcInOrgZ = inOrg.z;
    if (Failed(GetInfoCtxInExt(tablet, handle, inExt), "GetContext - GetInfoCtxInExt failed\r\n"))
        return false;
    record.lcInExtX = inExt.x, record.lcInExtY = inExt.y, record.lcInExtZ = inExt.z;
    record.lcInOrgY = TurnY(height, inOrg.y, inExt.y);
    if (Failed(GetInfoCtxOutOrg(tablet, handle, outOrg), "GetContext - GetInfoCtxOutOrg failed\r\n"))
        return false;
    record.lcOutOrgX = outOrg.x, record.lcOutOrgY = outOrg.y, record.lcOutOrgZ = outOrg.z;
    if (Failed(GetInfoCtxOutExt(tablet, handle, outExt), "GetContext - GetInfoCtxOutExt failed\r\n"))
        return false;
    record.lcOutExtX = outExt.x, record.lcOutExtY = outExt.y, record.lcOutExtZ = outExt.z;
    if (Failed(GetInfoCtxSens(tablet, handle, sens), "GetContext - GetInfoCtxSens failed\r\n"))
        return false;
    record.lcSensX = static_cast<FIX32>(sens.x), record.lcSensY = static_cast<FIX32>(sens.y);
    record.lcSensZ = static_cast<FIX32>(sens.z);
    if (Failed(GetInfoCtxSysMode(tablet, handle, record.lcSysMode), "GetContext - GetInfoCtxSysMode failed\r\n") ||
        Failed(GetInfoCtxSysOrg(tablet, handle, sysOrg), "GetContext - GetInfoCtxSysOrg failed\r\n"))
        return false;
    record.lcSysOrgX = sysOrg.x, record.lcSysOrgY = sysOrg.y;
    if (Failed(GetInfoCtxSysExt(tablet, handle, sysExt), "GetContext - GetInfoCtxSysExt failed\r\n"))
        return false;
    record.lcSysExtX = sysExt.x, record.lcSysExtY = sysExt.y;
    if (Failed(GetInfoCtxSysSens(tablet, handle, sysSens), "GetContext - GetInfoCtxSysSens failed\r\n"))
        return false;
    record.lcSysSensX = static_cast<FIX32>(sysSens.x), record.lcSysSensY = static_cast<FIX32>(sysSens.y);
    return true;
}

}  // namespace

BOOL GetContext(std::int32_t tablet, std::uint32_t handle, LOGCONTEXTA& output)
{
    IsValidHCtx(AsHCtx(handle));
    const bool allTablets = tablet == -1;
    if (allTablets) {
        const std::int32_t context = GetHCtxContextIndex(handle);
        tablet = GetTabletSystemID(0);
        handle = MakeHCtx(tablet, context);
    }
    LOGCONTEXTA record = {};
    bool read = false;
    if (const std::optional<std::uint32_t> height = TabletHeight(tablet, kYAxis); !height) {
        TRACE_DEBUG("GetContext - WTInfoDvcDim failed\r\n");
    } else {
        const auto systemId = static_cast<std::uint32_t>(tablet);
        read = !Failed(GetInfoCtxName(systemId, handle, record.lcName), "GetContext - GetInfoCtxName failed\r\n") &&
               ReadFields(systemId, handle, allTablets, *height, record);
    }
    // The caller's record may be a save buffer of any alignment.
    std::memcpy(&output, &record, sizeof record);
    return read ? TRUE : FALSE;
}

BOOL SetContext(std::uint32_t tablet, std::uint32_t handle, LOGCONTEXTA& record)
{
    IsValidHCtx(AsHCtx(handle));
    // Such contexts keep their input rectangle and their z output range; the service's own.
    const bool restricted = (handle & kRestrictedContext) != 0 && tablet != 0;
    const auto device = static_cast<std::int32_t>(tablet);
    if (!TabletHeight(device, kXAxis)) {
        TRACE_DEBUG("SetContext - WTInfoDvcDim failed (X_AXIS)\r\n");
        return FALSE;
    }
    const std::optional<std::uint32_t> height = TabletHeight(device, kYAxis);
    if (!height) {
        TRACE_DEBUG("SetContext - WTInfoDvcDim failed (Y_AXIS)\r\n");
        return FALSE;
    }
    if (Failed(SetInfoCtxName(tablet, handle, record.lcName), "SetContext - SetInfoCtxName failed\r\n") ||
        Failed(SetInfoCtxOptions(tablet, handle, record.lcOptions), "SetContext - SetInfoCtxOptions failed\r\n") ||
        Failed(SetInfoCtxMsgBase(tablet, handle, record.lcMsgBase), "SetContext - SetInfoCtxMsgBase failed\r\n") ||
        Failed(SetInfoCtxPktRate(tablet, handle, record.lcPktRate), "SetContext - SetInfoCtxPktRate failed\r\n") ||
        Failed(SetInfoCtxPktData(tablet, handle, record.lcPktData), "SetContext - SetInfoCtxPktData failed\r\n") ||
        Failed(SetInfoCtxPktMode(tablet, handle, record.lcPktMode), "SetContext - SetInfoCtxPktMode failed\r\n") ||
        Failed(SetInfoCtxMoveMask(tablet, handle, record.lcMoveMask), "SetContext - SetInfoCtxMoveMask failed\r\n") ||
        Failed(SetInfoCtxBtnDnMask(tablet, handle, record.lcBtnDnMask),
               "SetContext - SetInfoCtxBtnDnMask failed\r\n") ||
        Failed(SetInfoCtxBtnUpMask(tablet, handle, record.lcBtnUpMask), "SetContext - SetInfoCtxBtnUpMask failed\r\n"))
        return FALSE;
    CtxTriple origin, extent;
    if (!restricted) {
        if (Failed(GetInfoCtxInOrg(tablet, handle, origin), "SetContext - GetInfoCtxInOrg failed\r\n") ||
            Failed(GetInfoCtxInExt(tablet, handle, extent), "SetContext - GetInfoCtxInExt failed\r\n"))
            return FALSE;
        origin = {record.lcInOrgX, TurnY(*height, record.lcInOrgY, record.lcInExtY), record.lcInOrgZ};
        extent = {record.lcInExtX, record.lcInExtY, record.lcInExtZ};
        if (Failed(SetInfoCtxInOrg(tablet, handle, origin), "SetContext - SetInfoCtxInOrg failed\r\n") ||
            Failed(SetInfoCtxInExt(tablet, handle, extent), "SetContext - SetInfoCtxInExt failed\r\n"))
            return FALSE;
    }
    if (Failed(GetInfoCtxOutOrg(tablet, handle, origin), "SetContext - GetInfoCtxOutOrg failed\r\n") ||
        Failed(GetInfoCtxOutExt(tablet, handle, extent), "SetContext - GetInfoCtxOutExt failed\r\n"))
        return FALSE;
    origin.x = record.lcOutOrgX, origin.y = record.lcOutOrgY;
    extent.x = record.lcOutExtX, extent.y = record.lcOutExtY;
    if (!restricted)
        origin.z = record.lcOutOrgZ, extent.z = record.lcOutExtZ;
    if (Failed(SetInfoCtxOutOrg(tablet, handle, origin), "SetContext - SetInfoCtxOutOrg failed\r\n") ||
        Failed(SetInfoCtxOutExt(tablet, handle, extent), "SetContext - SetInfoCtxOutExt failed\r\n"))
        return FALSE;
    const CtxTriple sensitivity{static_cast<std::int32_t>(record.lcSensX), static_cast<std::int32_t>(record.lcSensY),
                                static_cast<std::int32_t>(record.lcSensZ)};
    if (Failed(SetInfoCtxSens(tablet, handle, sensitivity), "SetContext - SetInfoCtxSens failed\r\n") ||
        Failed(SetInfoCtxSysMode(tablet, handle, record.lcSysMode), "SetContext - SetInfoCtxSysMode failed\r\n") ||
        Failed(GetInfoCtxSysOrg(tablet, handle, origin), "SetContext - GetInfoCtxSysOrg failed\r\n") ||
        Failed(GetInfoCtxSysExt(tablet, handle, extent), "SetContext - GetInfoCtxSysExt failed\r\n"))
        return FALSE;
    origin.x = record.lcSysOrgX, origin.y = record.lcSysOrgY;
    extent.x = record.lcSysExtX, extent.y = record.lcSysExtY;
    const CtxTriple systemSensitivity{static_cast<std::int32_t>(record.lcSysSensX),
                                      static_cast<std::int32_t>(record.lcSysSensY), 0};
    if (Failed(SetInfoCtxSysOrg(tablet, handle, origin), "SetContext - SetInfoCtxSysOrg failed\r\n") ||
        Failed(SetInfoCtxSysExt(tablet, handle, extent), "SetContext - SetInfoCtxSysExt failed\r\n") ||
        Failed(SetInfoCtxSysSens(tablet, handle, systemSensitivity), "SetContext - SetInfoCtxSysSens failed\r\n") ||
        Failed(SetInfoCtxLocks(tablet, handle, record.lcLocks), "SetContext - SetInfoCtxLocks failed\r\n") ||
        Failed(SetInfoCtxOrigin(tablet, handle), "SetContext - SetInfoCtxOrigin failed\r\n"))
        return FALSE;
    return TRUE;
}
