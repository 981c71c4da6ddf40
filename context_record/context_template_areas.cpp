// The coordinate fields of a context template: input and output rectangles, sensitivities, and
// the system cursor's rectangle and sensitivity. Each reads one three-coordinate value.
#include <array>

#include "access/axis_reads.h"
#include "access/device_axes.h"
#include "access/info_output.h"
#include "context_record/context_template_handlers.h"
#include "context_record/template_values.h"
#include "diag/trace.h"

namespace {

constexpr int kSystemFlavour = 0;
constexpr int kDimensions = 3;
constexpr int kSystemDimensions = 2;  // the system cursor's fields have x and y only
constexpr int kY = 1;

struct FieldLines {
    const char* readFailure;
    const char* badDimension;
};

std::uint32_t Device(std::int32_t device) { return static_cast<std::uint32_t>(device); }

// One coordinate of a template value; nothing, after the field's trace line, when it cannot be
// read or the dimension is not one the field has.
std::optional<std::int32_t> Coordinate(std::int32_t device, std::int32_t parameter, int dimension, int dimensions,
                                       const FieldLines& lines)
{
    const std::optional<Coordinates> value = TempleteCoordinates(Device(device), parameter);
    if (!value) {
        TRACE_DEBUG("%s", lines.readFailure);
        return std::nullopt;
    }
    if (dimension < 0 || dimension >= dimensions) {
        TRACE_DEBUG("%s", lines.badDimension);
        return std::nullopt;
    }
    return (*value)[dimension];
}

UINT CoordinateField(std::int32_t device, int dimension, LPVOID output, std::int32_t parameter, int dimensions,
                     const FieldLines& lines)
{
    if (output == nullptr)
        return kDwordSize;
    const std::optional<std::int32_t> value = Coordinate(device, parameter, dimension, dimensions, lines);
    return value ? PutDword(output, static_cast<std::uint32_t>(*value)) : 0;
}

// The service measures the input origin y from the other end of the tablet's y range than
// Wintab does. Without the axis or the extent the service's value is all there is.
std::int32_t WintabOriginY(std::int32_t device, std::int32_t serviceOriginY)
{
    std::array<std::uint8_t, kAxisSize> axisBytes{};
    if (WTInfoDvcDim(device, kY, axisBytes.data()) == 0)
        return serviceOriginY;
    const std::optional<Coordinates> extent = TempleteCoordinates(Device(device), EParameterIDInputExtent);
    if (!extent) {
        TRACE_DEBUG("WTInfoCtxInExt - GetTempleteData failed\r\n");
        return serviceOriginY;
    }
    const AXIS axis = AxisAt(axisBytes, 0);
    // Wraps rather than overflows whatever the service answers.
    const std::uint32_t range = static_cast<std::uint32_t>(axis.axMax) - static_cast<std::uint32_t>(axis.axMin) + 1;
    return static_cast<std::int32_t>(range - static_cast<std::uint32_t>((*extent)[kY]) -
                                     static_cast<std::uint32_t>(serviceOriginY));
}

}  // namespace

UINT WTInfoCtxInOrg(std::int32_t device, int, int dimension, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    const std::optional<std::int32_t> origin =
        Coordinate(device, EParameterIDInputOrigin, dimension, kDimensions,
                   {"WTInfoCtxInOrg - GetTempleteData failed\r\n", "WTInfoCtxInOrg - Unknown eDimension_I\r\n"});
    if (!origin)
        return 0;
    const std::int32_t value = dimension == kY ? WintabOriginY(device, *origin) : *origin;
    return PutDword(lpOutput, static_cast<std::uint32_t>(value));
}

UINT WTInfoCtxInExt(std::int32_t device, int, int dimension, LPVOID lpOutput)
{
    return CoordinateField(device, dimension, lpOutput, EParameterIDInputExtent, kDimensions,
                           {"WTInfoCtxInExt - GetTempleteData failed\r\n", "WTInfoCtxInExt - Unknown eDimension_I\r\n"});
}

// A system template's output is the screen area of the system cursor; its z and every
// digitizing template's output are the template's own.
UINT WTInfoCtxOutOrg(std::int32_t device, int flavour, int dimension, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    if (flavour == kSystemFlavour && (dimension == 0 || dimension == kY)) {
        const UINT written = WTInfoCtxSysOrg(device, flavour, dimension, lpOutput);
        if (written == 0)
            TRACE_DEBUG("WTInfoCtxOutOrg - WTInfoCtxSysOrg failed\r\n");
        return written;
    }
    return CoordinateField(device, dimension, lpOutput, EParameterIDOutputOrigin, kDimensions,
                           {"WTInfoCtxOutOrg - GetTempleteData failed\r\n", "WTInfoCtxOutOrg - Unknown eDimension_I\r\n"});
}

UINT WTInfoCtxOutExt(std::int32_t device, int flavour, int dimension, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    if (flavour == kSystemFlavour && (dimension == 0 || dimension == kY)) {
        const UINT written = WTInfoCtxSysExt(device, flavour, dimension, lpOutput);
        if (written == 0)
            TRACE_DEBUG("WTInfoCtxOutExt - WTInfoCtxSysExt failed\r\n");
        return written;
    }
    return CoordinateField(device, dimension, lpOutput, EParameterIDOutputExtent, kDimensions,
                           {"WTInfoCtxOutExt - GetTempleteData failed\r\n", "WTInfoCtxOutExt - Unknown eDimension_I\r\n"});
}

UINT WTInfoCtxSens(std::int32_t device, int, int dimension, LPVOID lpOutput)
{
    return CoordinateField(device, dimension, lpOutput, EParameterIDSensitivity, kDimensions,
                           {"WTInfoCtxSens - GetTempleteData failed\r\n", "WTInfoCtxSens - Unknown eDimension_I\r\n"});
}

UINT WTInfoCtxSysOrg(std::int32_t device, int, int dimension, LPVOID lpOutput)
{
    return CoordinateField(device, dimension, lpOutput, EParameterIDSystemOrigin, kSystemDimensions,
                           {"WTInfoCtxSysOrg - GetTempleteData failed\r\n", "WTInfoCtxSysOrg - Unknown eDimension_I\r\n"});
}

UINT WTInfoCtxSysExt(std::int32_t device, int, int dimension, LPVOID lpOutput)
{
    return CoordinateField(device, dimension, lpOutput, EParameterIDSystemExtent, kSystemDimensions,
                           {"WTInfoCtxSysExt - GetTempleteData failed\r\n", "WTInfoCtxSysExt - Unknown eDimension_I\r\n"});
}

UINT WTInfoCtxSysSens(std::int32_t device, int, int dimension, LPVOID lpOutput)
{
    return CoordinateField(device, dimension, lpOutput, EParameterIDSystemSensitivity, kSystemDimensions,
                           {"WTInfoCtxSysSens - GetTempleteData failed\r\n",
                            "WTInfoCtxSysSens - Unknown eDimension_I\r\n"});
}
