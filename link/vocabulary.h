// The words a request is made of: commands, addressing modes, object ids, parameter ids with the
// exact size of their values, and the 16-bit status values of the service link.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

// The command field of a packet. Codes 7, 8 and 10 are accepted by validation but never sent.
enum class ECommand : std::uint32_t {
    Get = 1,
    Set = 2,
    Create = 3,
    Destroy = 4,
    Flush = 5,
    Query = 6,   // a second read; its answer is read as Get's
    Listen = 9,  // fetches a pending notification
};

// Object ids: the Identifier of every key of a chain but the last.
enum EObjectID : std::int32_t {
    EObjectIDSystem = 1,
    EObjectIDTablet = 2,
    EObjectIDTransducer = 4,
    EObjectIDContext = 5,
    EObjectIDControl = 11,
    EObjectIDTabletMgr = 12,
    EObjectIDTemplate = 13,
    EObjectIDTAA = 14,
    EObjectIDTAAIFManager = 15,
    EObjectIDActiveContext = 17,
    EObjectIDApplication = 18,
    EObjectIDClientNotify = 618,
};

// Parameter ids: the Identifier of the last key of a chain.
enum EParameterID : std::int32_t {
    EParameterIDCount = 28,
    EParameterIDName = 29,
    EParameterIDSpecVersion = 30,
    EParameterIDImplVersion = 31,
    EParameterIDCapabilities = 33,
    EParameterIDUser = 34,
    EParameterIDCursorType = 37,
    EParameterIDPhysicalID = 38,
    EParameterIDFunction = 41,
    EParameterIDLowerThreshold = 42,
    EParameterIDUpperThreshold = 43,
    EParameterIDPressCurveWintab = 44,
    EParameterIDMaxItems = 47,
    EParameterIDButtonBits = 48,
    EParameterIDPacketRate = 49,
    EParameterIDStatus = 52,
    EParameterIDSupportedPacketData = 54,
    EParameterIDSupportedPacketMode = 55,
    EParameterIDCursorData = 56,
    EParameterIDButtonMask1 = 58,
    EParameterIDButtonMask2 = 59,
    EParameterIDInputOrigin = 60,
    EParameterIDInputExtent = 61,
    EParameterIDOutputOrigin = 62,
    EParameterIDOutputExtent = 63,
    EParameterIDSensitivity = 64,
    EParameterIDSystemSensitivity = 65,
    EParameterIDOrientation = 70,
    EParameterIDButtons = 71,
    EParameterIDStatusSubordinate = 77,
    EParameterIDSystemOrigin = 78,
    EParameterIDSystemExtent = 79,
    EParameterIDPlatformData = 81,
    EParameterIDQueue = 86,
    EParameterIDRange = 87,
    EParameterIDActiveContext = 88,
    EParameterIDDimensions = 92,
    EParameterIDNormalPressure = 93,
    EParameterIDTangentPressure = 94,
    EParameterIDMinMax = 95,
    EParameterIDNormalPressureButton = 97,
    EParameterIDTangentPressureButton = 98,
    EParameterIDTAAIFManager = 100,
    EParameterIDContextHandle = 107,
    EParameterIDMoveMask = 129,
    EParameterIDPacketData = 130,
    EParameterIDPacketMode = 131,
    EParameterIDSystemContext = 132,
    EParameterIDMappingOptions = 133,
    EParameterIDLocks = 134,
    EParameterIDSystemMode = 135,
    EParameterIDOrigin = 139,
    EParameterIDApplicationObject = 142,
    EParameterIDFirmwareOEMCode = 165,
    EParameterIDTabletStatus = 186,
    EParameterIDLastTabletUsed = 202,
    EParameterIDLastTransducerUsed = 203,
    EParameterIDTAAIDForIndex = 204,
    EParameterIDExtensionData = 209,
    EParameterIDContextHandling = 212,
    EParameterIDDriverVersion = 219,
    EParameterIDTabletSystemID = 275,
    EParameterIDExtensionProperty = 300,
    EParameterIDSetSendWintabToMouse = 565,
    EParameterIDMouseDataOption = 568,
    EParameterIDPnPID = 573,
    EParameterIDPostMessage = 619,
};

namespace qor {

// How a key's Value selects its object (OBJECT_KEY::AddressingMode). Mode 4 is accepted by
// validation and has no use; 7 and above make a key invalid.
inline constexpr std::int32_t kAddressByValue = 0;     // a number, or 0 for the only object
inline constexpr std::int32_t kAddressByHandle = 1;    // a context handle
inline constexpr std::int32_t kAddressBySlot = 2;      // a transducer slot 0 to 5
inline constexpr std::int32_t kAddressByPosition = 3;  // a tablet's position among the connected
inline constexpr std::int32_t kAddressLastKey = 5;     // put in by AddKey's last-key flag
inline constexpr std::int32_t kAddressByText = 6;      // Value points to a zero-terminated text
inline constexpr std::int32_t kAddressingModeLimit = 7;

inline constexpr std::uint32_t kCommandLimit = 11;
inline constexpr std::int32_t kIdentifierLimit = 4095;

// Status values of a packet and of the service link. 0 and the service's own answers aside,
// these are the values the library sets itself.
inline constexpr std::uint16_t kStatusSuccess = 0;
inline constexpr std::uint16_t kStatusKeyChainFull = 0x100;
inline constexpr std::uint16_t kStatusNoMemory = 0x101;        // no channel client
inline constexpr std::uint16_t kStatusNullKey = 0x103;         // no key chain or current key
inline constexpr std::uint16_t kStatusInvalid = 0x201;         // invalid packet, key, version text
inline constexpr std::uint16_t kStatusQueueEmpty = 0x20B;      // answered for an empty queue's bounds
inline constexpr std::uint16_t kStatusDataDropped = 0x20C;     // sent without its data: no room
inline constexpr std::uint16_t kStatusNoDataBuffer = 0x210;    // a typed read found no data
inline constexpr std::uint16_t kStatusChannelFailure = 0x600;
inline constexpr std::uint16_t kStatusNoPacket = 0x900;        // OrvEvent without a packet
inline constexpr std::uint16_t kStatusServiceUnreachable = 0x1000;
inline constexpr std::uint16_t kStatusRequestFailed = 0xFFFF;  // also: not a packet image

// What the size of a parameter's value means.
enum class ValueSize : std::uint8_t {
    Exact,          // exactly `size` bytes, whatever the command
    Text,           // a zero-terminated text in a buffer of `size` bytes
    ByCommand,      // `size` is Get's or Create's; the other commands' sizes follow the table
    PlusProperty,   // `size` bytes plus the length of the caller's property data
};

struct ParameterInfo {
    EParameterID id;
    std::string_view name;
    std::uint32_t size;
    ValueSize kind;
};

// The exact sizes the library expects, sorted by id.
inline constexpr std::array kParameters = {
    ParameterInfo{EParameterIDCount, "EParameterIDCount", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDName, "EParameterIDName", 255, ValueSize::Text},
    ParameterInfo{EParameterIDSpecVersion, "EParameterIDSpecVersion", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDImplVersion, "EParameterIDImplVersion", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDCapabilities, "EParameterIDCapabilities", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDUser, "EParameterIDUser", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDCursorType, "EParameterIDCursorType", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDPhysicalID, "EParameterIDPhysicalID", 4, ValueSize::Exact},
    ParameterInfo{EParameterIDFunction, "EParameterIDFunction", 4, ValueSize::Exact},
    ParameterInfo{EParameterIDLowerThreshold, "EParameterIDLowerThreshold", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDUpperThreshold, "EParameterIDUpperThreshold", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDPressCurveWintab, "EParameterIDPressCurveWintab", 514, ValueSize::Exact},
    ParameterInfo{EParameterIDMaxItems, "EParameterIDMaxItems", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDButtonBits, "EParameterIDButtonBits", 1, ValueSize::Exact},
    ParameterInfo{EParameterIDPacketRate, "EParameterIDPacketRate", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDStatus, "EParameterIDStatus", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDSupportedPacketData, "EParameterIDSupportedPacketData", 4, ValueSize::Exact},
    ParameterInfo{EParameterIDSupportedPacketMode, "EParameterIDSupportedPacketMode", 4, ValueSize::Exact},
    ParameterInfo{EParameterIDCursorData, "EParameterIDCursorData", 4, ValueSize::Exact},
    ParameterInfo{EParameterIDButtonMask1, "EParameterIDButtonMask1", 4, ValueSize::Exact},
    ParameterInfo{EParameterIDButtonMask2, "EParameterIDButtonMask2", 4, ValueSize::Exact},
    ParameterInfo{EParameterIDInputOrigin, "EParameterIDInputOrigin", 12, ValueSize::Exact},
    ParameterInfo{EParameterIDInputExtent, "EParameterIDInputExtent", 12, ValueSize::Exact},
    ParameterInfo{EParameterIDOutputOrigin, "EParameterIDOutputOrigin", 12, ValueSize::Exact},
    ParameterInfo{EParameterIDOutputExtent, "EParameterIDOutputExtent", 12, ValueSize::Exact},
    ParameterInfo{EParameterIDSensitivity, "EParameterIDSensitivity", 12, ValueSize::Exact},
    ParameterInfo{EParameterIDSystemSensitivity, "EParameterIDSystemSensitivity", 12, ValueSize::Exact},
    ParameterInfo{EParameterIDOrientation, "EParameterIDOrientation", 48, ValueSize::Exact},
    ParameterInfo{EParameterIDButtons, "EParameterIDButtons", 1, ValueSize::Exact},
    ParameterInfo{EParameterIDStatusSubordinate, "EParameterIDStatusSubordinate", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDSystemOrigin, "EParameterIDSystemOrigin", 12, ValueSize::Exact},
    ParameterInfo{EParameterIDSystemExtent, "EParameterIDSystemExtent", 12, ValueSize::Exact},
    ParameterInfo{EParameterIDPlatformData, "EParameterIDPlatformData", 16, ValueSize::Exact},
    ParameterInfo{EParameterIDQueue, "EParameterIDQueue", 40, ValueSize::ByCommand},
    ParameterInfo{EParameterIDRange, "EParameterIDRange", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDActiveContext, "EParameterIDActiveContext", 8, ValueSize::ByCommand},
    ParameterInfo{EParameterIDDimensions, "EParameterIDDimensions", 48, ValueSize::Exact},
    ParameterInfo{EParameterIDNormalPressure, "EParameterIDNormalPressure", 16, ValueSize::Exact},
    ParameterInfo{EParameterIDTangentPressure, "EParameterIDTangentPressure", 16, ValueSize::Exact},
    ParameterInfo{EParameterIDMinMax, "EParameterIDMinMax", 4, ValueSize::Exact},
    ParameterInfo{EParameterIDNormalPressureButton, "EParameterIDNormalPressureButton", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDTangentPressureButton, "EParameterIDTangentPressureButton", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDTAAIFManager, "EParameterIDTAAIFManager", 16, ValueSize::ByCommand},
    ParameterInfo{EParameterIDContextHandle, "EParameterIDContextHandle", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDMoveMask, "EParameterIDMoveMask", 4, ValueSize::Exact},
    ParameterInfo{EParameterIDPacketData, "EParameterIDPacketData", 4, ValueSize::Exact},
    ParameterInfo{EParameterIDPacketMode, "EParameterIDPacketMode", 4, ValueSize::Exact},
    ParameterInfo{EParameterIDSystemContext, "EParameterIDSystemContext", 1, ValueSize::Exact},
    ParameterInfo{EParameterIDMappingOptions, "EParameterIDMappingOptions", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDLocks, "EParameterIDLocks", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDSystemMode, "EParameterIDSystemMode", 1, ValueSize::Exact},
    ParameterInfo{EParameterIDOrigin, "EParameterIDOrigin", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDApplicationObject, "EParameterIDApplicationObject", 4, ValueSize::Exact},
    ParameterInfo{EParameterIDFirmwareOEMCode, "EParameterIDFirmwareOEMCode", 1, ValueSize::Exact},
    ParameterInfo{EParameterIDTabletStatus, "EParameterIDTabletStatus", 1, ValueSize::Exact},
    ParameterInfo{EParameterIDLastTabletUsed, "EParameterIDLastTabletUsed", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDLastTransducerUsed, "EParameterIDLastTransducerUsed", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDTAAIDForIndex, "EParameterIDTAAIDForIndex", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDExtensionData, "EParameterIDExtensionData", 16, ValueSize::Exact},
    ParameterInfo{EParameterIDContextHandling, "EParameterIDContextHandling", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDDriverVersion, "EParameterIDDriverVersion", 5, ValueSize::Exact},
    ParameterInfo{EParameterIDTabletSystemID, "EParameterIDTabletSystemID", 2, ValueSize::Exact},
    ParameterInfo{EParameterIDExtensionProperty, "EParameterIDExtensionProperty", 15, ValueSize::PlusProperty},
    ParameterInfo{EParameterIDSetSendWintabToMouse, "EParameterIDSetSendWintabToMouse", 1, ValueSize::Exact},
    ParameterInfo{EParameterIDMouseDataOption, "EParameterIDMouseDataOption", 1, ValueSize::Exact},
    ParameterInfo{EParameterIDPnPID, "EParameterIDPnPID", 256, ValueSize::Text},
    ParameterInfo{EParameterIDPostMessage, "EParameterIDPostMessage", 8, ValueSize::Exact},
};

static_assert(std::ranges::adjacent_find(kParameters, [](const ParameterInfo& a, const ParameterInfo& b) {
                  return a.id >= b.id;
              }) == kParameters.end(),
              "the lookup needs ids in strictly increasing order");

// The sizes that differ from the table's by object or by command. Destroy of
// EParameterIDActiveContext and of EParameterIDTAAIFManager carries no data.
inline constexpr std::uint32_t kContextNameSize = 40;            // EParameterIDName of a template or context
inline constexpr std::uint32_t kQueueFlushRequestSize = 12;      // EParameterIDQueue, Flush
inline constexpr std::uint32_t kActiveContextRenumberSize = 2;   // EParameterIDActiveContext, Set

// The entry for `id`, or null for an id the library does not use.
constexpr const ParameterInfo* FindParameter(std::int32_t id)
{
    const auto found = std::ranges::lower_bound(kParameters, id, {}, [](const ParameterInfo& p) {
        return static_cast<std::int32_t>(p.id);
    });
    return found != kParameters.end() && found->id == id ? &*found : nullptr;
}

}  // namespace qor
