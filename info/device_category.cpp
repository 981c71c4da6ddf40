// WTI_DEVICES: what one tablet, or all tablets together (device −1), can do. The device number
// is the tablet's system ID.
#include <iterator>

#include "access/cursor_numbers.h"
#include "access/device_axes.h"
#include "access/device_counts.h"
#include "access/info_output.h"
#include "access/info_strings.h"
#include "access/service_data.h"
#include "access/service_values.h"
#include "diag/trace.h"
#include "info/category_walk.h"
#include "info/info_categories.h"
#include "info/info_handlers.h"

namespace {

// The items that combine tablets compare with this value first. The others pass it through
// Device(), which makes it 0xFFFFFFFF, and leave its meaning to the service.
constexpr std::int32_t kAllDevices = -1;
// Used as read size and as field size, so a null output is answered with 255 bytes narrow and 510
// wide.
constexpr UINT kNameUnits = 255;
// 256 is also the longest read ServiceStringItem accepts: its local holds 257 bytes, the last for
// the terminator, and a larger read size would give an empty string.
constexpr UINT kPnPIDUnits = 256;

std::uint32_t Device(std::int32_t device) { return static_cast<std::uint32_t>(device); }

// One tablet value, zero-extended into the 32-bit output; the device is passed on as it is.
template <std::unsigned_integral T>
UINT TabletItem(std::int32_t device, LPVOID output, std::int32_t parameter, const char* failure)
{
    // The size question is answered before the service is asked, so it gets 4 even for a device
    // that cannot be read.
    if (output == nullptr)
        return kDwordSize;
    // T is the width of the value read, not of the item: with a 16-bit T, 0x1234 goes out as
    // 0x00001234 in four bytes.
    const std::optional<T> value = TabletValue<T>(Device(device), parameter);
    if (!value) {
        TRACE_DEBUG("%s", failure);
        return 0;
    }
    return PutDword(output, *value);
}

// Packet items a tablet supports; device −1 ORs those of every tablet.
UINT PacketItems(std::int32_t device, LPVOID output, std::int32_t parameter, const char* failure)
{
    // A single tablet needs no combining; its own value is the answer.
    if (device != kAllDevices)
        return TabletItem<std::uint32_t>(device, output, parameter, failure);
    if (output == nullptr)
        return kDwordSize;
    // When the count cannot be read this is 0, the loop does not run and the item succeeds with no
    // bits set.
    const std::uint32_t tablets = GetNumTablets(0);
    std::uint32_t items = 0;
    for (std::uint32_t index = 0; index < tablets; ++index) {
        // The index is a position from 0, while TabletValue wants a system ID, so each position is
        // translated first.
        const std::optional<std::uint32_t> value =
            TabletValue<std::uint32_t>(Device(GetTabletSystemID(index)), parameter);
        // One unreadable tablet fails the whole item. The bits gathered so far are in a local, so
        // the output is untouched.
        if (!value) {
            TRACE_DEBUG("%s", failure);
            return 0;
        }
        // A bit in the result means that at least one tablet has it, not all: 0x0F and 0x30 give
        // 0x3F.
        items |= *value;
    }
    return PutDword(output, items);
}

}  // namespace

UINT WTInfoDvcName(std::int32_t device, LPVOID lpOutput, int wide)
{
    // Unlike the numeric items, a failed read does not answer 0 here: the output gets an empty
    // string and the item answers its full field size.
    return ServiceStringItem(kNameUnits, kNameUnits, lpOutput, wide, [&](UINT size, char* text) {
        return GetTabletData(Device(device), EParameterIDName, size, text);
    });
}

UINT WTInfoDvcHardware(std::int32_t device, LPVOID lpOutput)
{
    // Device −1 is not combined here; it goes to the service as one request.
    return TabletItem<std::uint16_t>(device, lpOutput, EParameterIDCapabilities,
                                     "WTInfoDvcHardware - GetTabletData failed\r\n");
}

UINT WTInfoDvcNCsrTypes(std::int32_t device, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    // A device other than −1 counts as one tablet without a check that it exists. For −1 with two
    // tablets and six cursors each, the answer is 12.
    const std::uint32_t tablets = device == kAllDevices ? GetNumTablets(0) : 1;
    return PutDword(lpOutput, kCursorsPerTablet * tablets);
}

UINT WTInfoDvcFirstCsr(std::int32_t device, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    // Cursor numbers run in blocks of kCursorsPerTablet by system ID, so with six per tablet,
    // tablet 2 starts at 12. Device −1 answers with the block of the tablet at position 0.
    const std::int32_t first = device == kAllDevices ? GetTabletSystemID(0) : device;
    return PutDword(lpOutput, static_cast<std::uint32_t>(first * kCursorsPerTablet));
}

UINT WTInfoDvcPktRate(std::int32_t device, LPVOID lpOutput)
{
    return TabletItem<std::uint16_t>(device, lpOutput, EParameterIDPacketRate,
                                     "WTInfoDvcPktRate - GetTabletData failed\r\n");
}

UINT WTInfoDvcPktData(std::int32_t device, LPVOID lpOutput)
{
    return PacketItems(device, lpOutput, EParameterIDSupportedPacketData, "WTInfoDvcPktData - GetTabletData failed\r\n");
}

UINT WTInfoDvcPktMode(std::int32_t device, LPVOID lpOutput)
{
    return PacketItems(device, lpOutput, EParameterIDSupportedPacketMode, "WTInfoDvcPktMode - GetTabletData failed\r\n");
}

UINT WTInfoDvcCsrData(std::int32_t device, LPVOID lpOutput)
{
    return PacketItems(device, lpOutput, EParameterIDCursorData, "WTInfoDvcCsrData - GetTabletData failed\r\n");
}

// Tablets have no margins.
UINT WTInfoDvcMargin(std::int32_t, int, LPVOID lpOutput) { return DwordItem(lpOutput, 0); }

UINT WTInfoDvcRotation(std::int32_t, LPVOID)
{
    // The answer is 0 for a null output too, so this item has no size to report.
    TRACE_DEBUG("WTInfoDvcRotation - ERANGE_UNITS_NOT_SUPPORTED\r\n");
    return 0;
}

UINT WTInfoDvcPnPID(std::int32_t device, LPVOID lpOutput, int wide)
{
    return ServiceStringItem(kPnPIDUnits, kPnPIDUnits, lpOutput, wide, [&](UINT size, char* text) {
        return GetTabletData(Device(device), EParameterIDPnPID, size, text);
    });
}

namespace {

using DeviceItem = UINT (*)(std::int32_t device, LPVOID output, int wide);

// The position is the item index less one, so the order has to follow the DVC_ indexes: index 1
// takes the name at position 0. Only the two strings depend on `wide`; the lambdas drop it and fix
// the axis number for the margins and dimensions.
constexpr DeviceItem kDeviceItems[] = {
    WTInfoDvcName,
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcHardware(device, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcNCsrTypes(device, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcFirstCsr(device, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcPktRate(device, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcPktData(device, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcPktMode(device, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcCsrData(device, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcMargin(device, 0, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcMargin(device, 1, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcMargin(device, 2, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcDim(device, 0, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcDim(device, 1, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcDim(device, 2, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcNPressure(device, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcTPressure(device, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcOrientation(device, output); },
    [](std::int32_t device, LPVOID output, int) { return WTInfoDvcRotation(device, output); },
    WTInfoDvcPnPID,
};
// Compares the number of entries only, which keeps index − 1 within the table up to DVC_PNPID. Two
// entries in the wrong order would still compile.
static_assert(std::size(kDeviceItems) == DVC_PNPID);

}  // namespace

UINT WTInfoDvcCategory(std::int32_t device, UINT nIndex, LPVOID lpOutput, int wide)
{
    // The callback writes to its own `output`, not to lpOutput, because in a walk over all items
    // each one starts behind the item before it. Its index starts at 1, as 0 asks for the walk
    // itself.
    return WalkCategory(DVC_PNPID, nIndex, lpOutput,
                        [&](UINT index, LPVOID output) { return kDeviceItems[index - 1](device, output, wide); });
}
