// The axis items of WTI_DEVICES: coordinates, pressure and orientation. Device −1 stands for all
// tablets: its pressure and orientation combine the tablets' axes, its coordinates are the first
// tablet's.
#include <algorithm>

#include "access/axis_reads.h"
#include "access/device_axes.h"
#include "access/device_counts.h"
#include "access/service_data.h"
#include "diag/trace.h"

namespace {

constexpr std::int32_t kAllDevices = -1;
constexpr int kDimensions = 3;
constexpr UINT kOrientationSize = 3 * kAxisSize;

template <std::size_t N>
UINT ReadTabletAxes(std::uint32_t systemId, std::int32_t parameter, std::array<AXIS, N>& axes)
{
    return ReadAxes(axes, [&](std::uint32_t size, void* bytes) { return GetTabletData(systemId, parameter, size, bytes); });
}

// Every tablet's axes combined, axis by axis; false when a tablet's read fails.
template <std::size_t N>
bool CombineTablets(std::uint32_t tablets, std::int32_t parameter, std::array<AXIS, N>& combined)
{
    for (std::uint32_t index = 0; index < tablets; ++index) {
        std::array<AXIS, N> axes;
        if (ReadTabletAxes(static_cast<std::uint32_t>(GetTabletSystemID(index)), parameter, axes) == 0)
            return false;
        for (std::size_t i = 0; i < N; ++i)
            CombineAxis(combined[i], axes[i]);
    }
    return true;
}

// One device's axes, or for device −1 the combination over `tablets`.
template <std::size_t N>
bool DeviceAxes(std::int32_t device, std::uint32_t tablets, std::int32_t parameter, std::array<AXIS, N>& axes)
{
    if (device == kAllDevices)
        return CombineTablets(tablets, parameter, axes);
    return ReadTabletAxes(static_cast<std::uint32_t>(device), parameter, axes) != 0;
}

}  // namespace

UINT WTInfoDvcDim(std::int32_t device, int dimension, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kAxisSize;
    if (device == kAllDevices)
        device = GetTabletSystemID(0);
    std::array<AXIS, kDimensions> axes;
    const UINT read = ReadAxes(axes, [&](std::uint32_t size, void* bytes) {
        return GetTabletMgrData(static_cast<std::uint32_t>(device), EParameterIDDimensions, size, bytes);
    });
    if (read == 0) {
        TRACE_DEBUG("WTInfoDvcDim - GetTabletMgrData failed\r\n");
        return 0;
    }
    if (dimension < 0 || dimension >= kDimensions) {
        TRACE_DEBUG("WTInfoDvcDim(%i) - Unknown dimension\r\n", dimension);
        return 0;
    }
    if (axes[dimension].axUnits == kMissingUnits) {
        TRACE_DEBUG("WTInfoDvcDim(%i) - ERANGE_UNITS_NOT_SUPPORTED\r\n", dimension);
        return 0;
    }
    return PutAxis(lpOutput, axes[dimension]);
}

UINT WTInfoDvcNPressure(std::int32_t device, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kAxisSize;
    std::uint32_t tablets = 0;
    if (device == kAllDevices) {
        const std::optional<std::uint32_t> count = AskDeviceCount(0);
        if (!count) {
            TRACE_DEBUG("WTInfoDvcNPressure - WTInfoIfcNDevices failed\r\n");
            return 0;
        }
        tablets = *count;
    }
    std::array<AXIS, 1> axis = {kMissingAxis};
    if (!DeviceAxes(device, tablets, EParameterIDNormalPressure, axis)) {
        TRACE_DEBUG("WTInfoDvcNPressure - GetTabletData failed\r\n");
        return 0;
    }
    if (axis[0].axUnits == kMissingUnits) {
        TRACE_DEBUG("WTInfoDvcNPressure - ERANGE_UNITS_NOT_SUPPORTED\r\n");
        return 0;
    }
    return PutAxis(lpOutput, axis[0]);
}

UINT WTInfoDvcTPressure(std::int32_t device, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kAxisSize;
    // A count that cannot be read combines no tablet, which reads as no such axis.
    const std::uint32_t tablets = device == kAllDevices ? GetNumTablets(0) : 0;
    std::array<AXIS, 1> axis = {kMissingAxis};
    if (!DeviceAxes(device, tablets, EParameterIDTangentPressure, axis)) {
        TRACE_DEBUG("WTInfoDvcTPressure - GetTabletData failed\r\n");
        return 0;
    }
    if (axis[0].axUnits == kMissingUnits) {
        TRACE_DEBUG("WTInfoDvcTPressure(%i) - ERANGE_UNITS_NOT_SUPPORTED\r\n", static_cast<int>(device));
        return 0;
    }
    return PutAxis(lpOutput, axis[0]);
}

// Azimuth, altitude and twist. A tablet has orientation when it has one of them; the ones it
// lacks are reported with units 0.
UINT WTInfoDvcOrientation(std::int32_t device, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kOrientationSize;
    const std::uint32_t tablets = device == kAllDevices ? GetNumTablets(0) : 0;
    std::array<AXIS, 3> axes = {kMissingAxis, kMissingAxis, kMissingAxis};
    if (!DeviceAxes(device, tablets, EParameterIDOrientation, axes)) {
        TRACE_DEBUG("WTInfoDvcOrientation - GetTabletData failed\r\n");
        return 0;
    }
    if (std::ranges::all_of(axes, [](const AXIS& axis) { return axis.axUnits == kMissingUnits; })) {
        TRACE_DEBUG("WTInfoDvcOrientation - ERANGE_UNITS_NOT_SUPPORTED\r\n");
        return 0;
    }
    for (std::size_t i = 0; i < axes.size(); ++i) {
        if (axes[i].axUnits == kMissingUnits)
            axes[i].axUnits = 0;
        PutAxis(static_cast<BYTE*>(lpOutput) + i * kAxisSize, axes[i]);
    }
    return kOrientationSize;
}
