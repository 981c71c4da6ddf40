#include "access/device_counts.h"

#include "access/device_axes.h"
#include "access/service_data.h"
#include "diag/trace.h"
#include "include/wintab.h"

namespace {

constexpr std::int32_t kLastCountMode = 2;
constexpr std::uint32_t kMostCurvePoints = 256;

// Unsigned, so that an axis turned upside down also gives the most points.
std::uint32_t CurvePoints(const AXIS& axis)
{
    const std::uint32_t points = static_cast<std::uint32_t>(axis.axMax) - static_cast<std::uint32_t>(axis.axMin) + 1;
    return points < kMostCurvePoints ? points : kMostCurvePoints;
}

}  // namespace

std::optional<std::uint32_t> AskDeviceCount(int countMode)
{
    const std::int32_t mode = countMode >= 0 && countMode <= kLastCountMode ? countMode : 0;
    const ChainKey system[] = {{EObjectIDSystem}};
    const std::optional<std::uint16_t> count = GetAnswerWord(system, {EParameterIDCount, EObjectIDTablet, mode});
    if (!count) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDCount-EObjectIDTablet,Get)\r\n");
        return std::nullopt;
    }
    return *count;
}

std::uint32_t GetNumTablets(int countMode)
{
    const std::optional<std::uint32_t> count = AskDeviceCount(countMode);
    if (!count) {
        TRACE_DEBUG("WTInfoIfcNCursors - WTInfoIfcNDevices failed\r\n");
        return 0;
    }
    return *count;
}

std::uint32_t GetNumberNPressureElements(std::uint16_t device)
{
    AXIS axis = {};
    if (WTInfoDvcNPressure(device, &axis) == 0) {
        TRACE_DEBUG("GetNumberNPressureElements - WTInfoDvcNPressure failed\r\n");
        return 0;
    }
    return CurvePoints(axis);
}

std::uint32_t GetNumberTPressureElements(std::uint16_t device)
{
    AXIS axis = {};
    if (WTInfoDvcTPressure(device, &axis) == 0) {
        TRACE_DEBUG("GetNumberTPressureElements - WTInfoDvcTPressure failed\r\n");
        return 0;
    }
    return CurvePoints(axis);
}
