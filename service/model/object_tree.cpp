/*
 * BuildTree turns a plain configuration into the object tree, encoding each parameter value as
 * bytes once, up front. Each tablet is built with its own values, its context manager's, a
 * template context, and the transducers with their controls. SetScreen must run after the tablets
 * exist, since it overwrites the system rectangles that the templates start with as zeros.
 * NewContextValues later copies a tablet's template for a new context.
 */
#include "service/model/object_tree.h"

#include <algorithm>
#include <tuple>

#include "link/vocabulary.h"
#include "service/model/value_bytes.h"

namespace qor::service::model {
namespace {

constexpr std::size_t kTextSize = 255;
constexpr std::size_t kPnPIdSize = 256;
constexpr std::size_t kCurvePoints = 256;
constexpr std::uint32_t kUnity = 0x10000;             // 1.0 in 16.16
constexpr std::uint16_t kDefaultMessageBase = 0x7FF0;  // WT_DEFBASE
// Until the service reads the system's screen, or a set-up fixes one.
constexpr ScreenArea kAssumedScreen{0, 0, 1920, 1080};

// A linear response over the tablet's pressure levels: as many points as the library reads for
// the cursor's curve (levels, at most 256), rising from the lowest level to the highest.
Bytes LinearCurve(const Axis& pressure)
{
    // An axis whose maximum does not exceed its minimum counts as absent, like one marked missing;
    // both get a full 256-point curve up to 65535.
    const bool present = pressure.units != kAxisMissing && pressure.max > pressure.min;
    // The subtraction is done in 64 bits because the span of two 32-bit limits may not fit in 32.
    const std::int64_t levels = present ? std::int64_t{pressure.max} - pressure.min + 1 : kCurvePoints;
    const auto count = static_cast<std::uint16_t>(std::min<std::int64_t>(levels, kCurvePoints));
    // Points are 16-bit, so the highest is clamped to that range.
    const std::int64_t top = present ? std::clamp<std::int64_t>(pressure.max, 0, UINT16_MAX) : UINT16_MAX;
    Bytes curve = Le(count);
    for (std::size_t i = 0; i < kCurvePoints; ++i) {
        // For pressure 0 to 1023, count is 256 and point i is 1023 × i / 255: 0, 4, 8 and so on up
        // to 1023. For 0 to 15 only 16 points rise and the other 240 are 0, which keeps the value
        // the same size for every tablet.
        const std::int64_t point = i < count && count > 1 ? top * static_cast<std::int64_t>(i) / (count - 1) : 0;
        Append(curve, static_cast<std::uint16_t>(point));
    }
    return curve;
}

// The curve comes from the tablet's normal pressure axis, whichever control this is.
ControlObject BuildControl(const ControlConfig& config, const Axis& pressure)
{
    return {ValueMap{
        {EParameterIDName, TextBytes(config.name, kTextSize)},
        {EParameterIDFunction, Le(config.function)},
        {EParameterIDLowerThreshold, Le(config.lowerThreshold)},
        {EParameterIDUpperThreshold, Le(config.upperThreshold)},
        {EParameterIDPressCurveWintab, LinearCurve(pressure)},
    }};
}

TransducerObject BuildTransducer(const TransducerConfig& config, const Axis& pressure)
{
    TransducerObject transducer{ValueMap{
        {EParameterIDName, TextBytes(config.name, kTextSize)},
        {EParameterIDCursorType, Le(config.cursorType)},
        {EParameterIDPhysicalID, Le(config.physicalId)},
        {EParameterIDSupportedPacketData, Le(config.packetData)},
        {EParameterIDButtonBits, Le(config.buttonBits)},
        {EParameterIDButtons, Le(static_cast<std::uint8_t>(config.controls.size()))},
        {EParameterIDNormalPressureButton, Le(config.normalPressureButton)},
        {EParameterIDTangentPressureButton, Le(config.tangentPressureButton)},
    }, {}};
    // Configuration order is kept because control numbers, including those in the two pressure
    // button parameters, are positions in this list plus one.
    for (const ControlConfig& control : config.controls)
        transducer.controls.push_back(BuildControl(control, pressure));
    return transducer;
}

// An extent counts the axis's positions, as a Wintab context's does: the template covers them all.
std::int32_t Extent(const Axis& axis)
{
    // An axis from 0 to 9999 has the extent 10000. The sum is done in 64 bits so that a maximum of
    // 0x7FFFFFFF does not overflow at the + 1.
    return axis.units == kAxisMissing ? 0 : static_cast<std::int32_t>(std::int64_t{axis.max} - axis.min + 1);
}
std::int32_t Origin(const Axis& axis) { return axis.units == kAxisMissing ? 0 : axis.min; }

// The default context: the whole tablet, mapped onto the screen, every supported item.
ValueMap BuildDefaults(const TabletConfig& config)
{
    const auto& [x, y, z] = config.dimensions;
    // Origin and extent serve as both input and output rectangle below, so the template reports
    // tablet coordinates unscaled.
    const Bytes origin = Triple(Origin(x), Origin(y), Origin(z));
    const Bytes extent = Triple(Extent(x), Extent(y), Extent(z));
    // Options word (no message options), message base, the owner window at offset 8.
    Bytes platform = Le(std::uint16_t{0});
    Append(platform, kDefaultMessageBase);
    // These four bytes fill the gap after the two 16-bit words, so that the window starts at
    // offset 8; it takes the two 32-bit words that follow.
    Append(platform, std::uint32_t{0});
    Append(platform, std::uint32_t{0});  // no owner window
    Append(platform, std::uint32_t{0});
    // The system origin and extent entries must be present even as zeros, because SetScreen looks
    // them up with at(), which throws for a missing key. Packet mode 0 makes every item absolute.
    return {
        {EParameterIDName, TextBytes("Default context", kContextNameSize)},
        {EParameterIDPacketRate, Le(config.packetRate)},
        {EParameterIDButtonMask1, Le(0xFFFFFFFFu)},
        {EParameterIDButtonMask2, Le(0xFFFFFFFFu)},
        {EParameterIDInputOrigin, origin},
        {EParameterIDInputExtent, extent},
        {EParameterIDOutputOrigin, origin},
        {EParameterIDOutputExtent, extent},
        {EParameterIDSensitivity, Triple(kUnity, kUnity, kUnity)},
        {EParameterIDSystemSensitivity, Triple(kUnity, kUnity, kUnity)},
        {EParameterIDSystemOrigin, Triple(0, 0, 0)},
        {EParameterIDSystemExtent, Triple(0, 0, 0)},
        {EParameterIDPlatformData, platform},
        {EParameterIDMoveMask, Le(config.packetData)},
        {EParameterIDPacketData, Le(config.packetData)},
        {EParameterIDPacketMode, Le(std::uint32_t{0})},
        {EParameterIDMappingOptions, Le(std::uint16_t{0})},
        {EParameterIDLocks, Le(std::uint16_t{0})},
        {EParameterIDSystemMode, Le(std::uint8_t{0})},
    };
}

// The service index of a transducer, as EParameterIDLastTransducerUsed gives it and
// EParameterIDTAAIDForIndex takes it: tablet position × 6 + slot.
std::uint16_t FirstPenIndex(const TabletConfig& config, std::size_t position)
{
    // The first occupied slot in this order wins. On the second tablet, position 1, an occupied
    // slot 1 gives 1 × 6 + 1 = 7. The position counts here, not the system ID that cursor numbers
    // are made from.
    constexpr std::size_t kPreferred[] = {1, 4, 0, 2, 3, 5};  // a pen tip first
    for (const std::size_t slot : kPreferred) {
        if (config.slots[slot])
            return static_cast<std::uint16_t>(position * kSlotsPerTablet + slot);
    }
    // A tablet with no transducers has no index to give.
    return 0xFFFF;
}

TabletObject BuildTablet(const TabletConfig& config, std::size_t position)
{
    const auto& [x, y, z] = config.dimensions;
    // The braces follow the member order of TabletObject: system ID, values, manager, defaults,
    // slots, contexts. Three of these share the type ValueMap, so a swap would still compile.
    TabletObject tablet{config.systemId, {}, {}, BuildDefaults(config), {}, {}};
    tablet.values = {
        {EParameterIDName, TextBytes(config.name, kTextSize)},
        {EParameterIDCapabilities, Le(config.capabilities)},
        {EParameterIDPacketRate, Le(config.packetRate)},
        {EParameterIDSupportedPacketData, Le(config.packetData)},
        {EParameterIDSupportedPacketMode, Le(config.packetMode)},
        {EParameterIDCursorData, Le(config.cursorData)},
        {EParameterIDOrientation,
         AxisBytes({config.orientation[0], config.orientation[1], config.orientation[2]})},
        {EParameterIDNormalPressure, AxisBytes({config.normalPressure})},
        {EParameterIDTangentPressure, AxisBytes({config.tangentPressure})},
        {EParameterIDFirmwareOEMCode, Le(config.oemCode)},
        {EParameterIDTabletStatus, Le(static_cast<std::uint8_t>(config.on ? 1 : 0))},
        {EParameterIDLastTransducerUsed, Le(FirstPenIndex(config, position))},
        {EParameterIDTabletSystemID, Le(config.systemId)},
        {EParameterIDPnPID, TextBytes(config.pnpId, kPnPIdSize)},
    };
    tablet.manager = {
        {EParameterIDDimensions, AxisBytes({x, y, z})},
        {EParameterIDContextHandling, Le(std::uint16_t{0})},
    };
    for (std::size_t slot = 0; slot < kSlotsPerTablet; ++slot) {
        // An empty slot stays without a value, which is how the key resolver knows to refuse it.
        if (config.slots[slot])
            tablet.slots[slot] = BuildTransducer(*config.slots[slot], config.normalPressure);
    }
    return tablet;
}

}  // namespace

ValueMap NewContextValues(const TabletObject& tablet)
{
    // This is a copy, so later changes to the template, such as a new screen, do not reach
    // contexts that already exist.
    ValueMap values = tablet.defaults;
    values[EParameterIDName] = TextBytes("", kContextNameSize);
    values[EParameterIDStatus] = Le(std::uint16_t{1});  // CXS_DISABLED until enabled
    values[EParameterIDOrigin] = Le(std::uint16_t{0});
    values[EParameterIDRange] = Le(kDefaultQueueSize);
    // The zeros take their length from the vocabulary, whose entry for this parameter must exist
    // because the result is dereferenced directly.
    values[EParameterIDExtensionData] = Bytes(FindParameter(EParameterIDExtensionData)->size, 0);
    return values;
}

ObjectTree BuildTree(const ModelConfig& config)
{
    ObjectTree tree;
    tree.root = {
        {EParameterIDName, TextBytes("Orvela Qor Wintab", kTextSize)},
        {EParameterIDSpecVersion, Le(kSpecVersion)},
        {EParameterIDImplVersion, Le(kImplVersion)},
        // CXO_SYSTEM, PEN, MESSAGES, CSRMESSAGES, MGNINSIDE, MARGIN
        {EParameterIDCapabilities, Le(std::uint16_t{0xC00F})},
        {EParameterIDSetSendWintabToMouse, Le(static_cast<std::uint8_t>(config.mouse ? 1 : 0))},
        {EParameterIDMouseDataOption, Le(std::uint8_t{0})},
    };
    // The position passed on must equal the index in tree.tablets, as the last-used transducer
    // index is derived from it.
    for (std::size_t position = 0; position < config.tablets.size(); ++position)
        tree.tablets.push_back(BuildTablet(config.tablets[position], position));
    // Without tablets, front() would be undefined, and the last-used ID keeps its 0.
    if (!tree.tablets.empty())
        tree.lastTabletUsed = tree.tablets.front().systemId;
    SetScreen(tree, config.screen.value_or(kAssumedScreen));
    // SetScreen does not look at this flag, so whoever passes it the system's screen has to test
    // it first.
    tree.screenFixed = config.screen.has_value();
    return tree;
}

void SetScreen(ObjectTree& tree, const ScreenArea& screen)
{
    tree.screen = screen;
    for (TabletObject& tablet : tree.tablets) {
        for (const auto& [parameter, x, y] : {std::tuple{EParameterIDSystemOrigin, screen.x, screen.y},
                                              std::tuple{EParameterIDSystemExtent, screen.width, screen.height}}) {
            // Only the templates are changed here, not the tablets' open contexts.
            Bytes& value = tablet.defaults.at(parameter);
            // The third 32-bit number, at offset 8, is read before the value is replaced, or z
            // would be lost.
            const auto z = static_cast<std::int32_t>(NumberAt(value, 8));
            value = Triple(x, y, z);
        }
    }
}

}  // namespace qor::service::model
