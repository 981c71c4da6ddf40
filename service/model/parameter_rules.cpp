#include "service/model/parameter_rules.h"

#include <algorithm>

#include "service/model/context_life.h"
#include "service/model/value_bytes.h"
#include "service/service_status.h"

namespace qor::service::model {
namespace {

constexpr Answer kNoSuchObject{kStatusUnknownParameter, {}, {}};
constexpr Answer kNotThisCommand{kStatusUnsupportedCommand, {}, {}};

bool IsRead(ECommand command) { return command == ECommand::Get || command == ECommand::Query; }
std::uint32_t KeyValue(const Request& request) { return request.chain.back().value; }

template <class T>
Answer Read(const Request& request, T value)
{
    return IsRead(request.command) ? Answer{kStatusSuccess, Le(value), {}} : kNotThisCommand;
}

bool IsOn(const TabletObject& tablet) { return tablet.values.at(EParameterIDTabletStatus).at(0) != 0; }

// The count mode travels as the parameter key's addressing mode: 0 counts every connected
// tablet, 1 and 2 those that are switched on (an application only sees and opens those).
Answer TabletCount(ObjectTree& tree, const Target&, const Request& request)
{
    if (KeyValue(request) != EObjectIDTablet)
        return kNoSuchObject;
    const std::int32_t mode = request.chain.back().mode;
    std::uint16_t count = 0;
    for (const TabletObject& tablet : tree.tablets)
        count += mode == 1 || mode == 2 ? IsOn(tablet) : 1;
    return Read(request, count);
}

Answer LastTabletUsed(ObjectTree& tree, const Target&, const Request& request)
{
    return Read(request, tree.lastTabletUsed);
}

// One application object per calling process, made on its first question.
Answer ApplicationObject(ObjectTree& tree, const Target&, const Request& request)
{
    if (!IsRead(request.command))
        return kNotThisCommand;
    const auto [entry, made] = tree.applications.try_emplace(KeyValue(request), tree.nextApplication);
    tree.nextApplication += made ? 1 : 0;
    return Read(request, entry->second);
}

// The manager numbers: the most there may be, and how many are open.
Answer ManagerUser(ObjectTree& tree, const Target&, const Request& request)
{
    switch (KeyValue(request)) {
    case EParameterIDMaxItems:
        return Read(request, kMaxManagers);
    case EParameterIDCount:
        return Read(request, static_cast<std::uint16_t>(tree.managers.size()));
    default:
        return kNoSuchObject;
    }
}

// A service transducer index (tablet position × 6 + slot) to its Wintab cursor number;
// 0xFFFF for an index that names no transducer.
Answer CursorForIndex(ObjectTree& tree, const Target&, const Request& request)
{
    const std::uint32_t index = KeyValue(request);
    const TabletObject* tablet = TabletAt(tree, index / kSlotsPerTablet);
    const std::uint32_t slot = index % kSlotsPerTablet;
    const bool mapped = tablet != nullptr && tablet->slots[slot].has_value();
    return Read(request, static_cast<std::uint16_t>(mapped ? tablet->systemId * kSlotsPerTablet + slot : 0xFFFF));
}

constexpr std::size_t kManagerRecordSize = 16;
constexpr std::size_t kManagerHandleOffset = 4;

// Create takes the manager creation record and answers it with the new handle filled in;
// the record stays as the manager's platform data. Destroy names the handle in the key value.
Answer ManagerLife(ObjectTree& tree, const Target&, const Request& request)
{
    if (request.command == ECommand::Destroy) {
        const bool known = KeyValue(request) <= UINT16_MAX &&
                           tree.managers.erase(static_cast<std::uint16_t>(KeyValue(request))) != 0;
        return known ? Answer{} : kNoSuchObject;
    }
    if (request.command != ECommand::Create || request.data.size() != kManagerRecordSize || KeyValue(request) != 0)
        return kNotThisCommand;
    if (tree.managers.size() >= kMaxManagers)
        return {kStatusServiceError, {}, {}};
    std::uint16_t handle = tree.nextManager;
    while (handle == 0 || tree.managers.contains(handle))
        ++handle;
    tree.nextManager = static_cast<std::uint16_t>(handle + 1);
    Bytes record = request.data;
    const Bytes handleBytes = Le(static_cast<std::uint32_t>(handle));
    std::copy(handleBytes.begin(), handleBytes.end(), record.begin() + kManagerHandleOffset);
    tree.managers[handle] = {request.client, {{EParameterIDPlatformData, record}}};
    return {kStatusSuccess, record, {}};
}

Answer ContextLimit(ObjectTree&, const Target&, const Request& request)
{
    return KeyValue(request) == EObjectIDContext ? Read(request, kMaxContexts) : kNoSuchObject;
}

using enum ObjectKind;

constexpr ParameterRule kRules[] = {
    {System, EParameterIDCount, false, TabletCount},
    {System, EParameterIDLastTabletUsed, false, LastTabletUsed},
    {Application, EParameterIDApplicationObject, false, ApplicationObject},

    {Root, EParameterIDName, false, nullptr},
    {Root, EParameterIDSpecVersion, false, nullptr},
    {Root, EParameterIDImplVersion, false, nullptr},
    {Root, EParameterIDCapabilities, false, nullptr},
    {Root, EParameterIDUser, false, ManagerUser},
    {Root, EParameterIDTAAIFManager, false, ManagerLife},
    {Root, EParameterIDTAAIDForIndex, false, CursorForIndex},
    {Root, EParameterIDSetSendWintabToMouse, true, nullptr},
    {Root, EParameterIDMouseDataOption, true, nullptr},
    {Manager, EParameterIDPlatformData, false, nullptr},

    {Tablet, EParameterIDName, false, nullptr},
    {Tablet, EParameterIDCapabilities, false, nullptr},
    {Tablet, EParameterIDPacketRate, false, nullptr},
    {Tablet, EParameterIDSupportedPacketData, false, nullptr},
    {Tablet, EParameterIDSupportedPacketMode, false, nullptr},
    {Tablet, EParameterIDCursorData, false, nullptr},
    {Tablet, EParameterIDOrientation, false, nullptr},
    {Tablet, EParameterIDNormalPressure, false, nullptr},
    {Tablet, EParameterIDTangentPressure, false, nullptr},
    {Tablet, EParameterIDFirmwareOEMCode, true, nullptr},
    {Tablet, EParameterIDTabletStatus, true, nullptr},
    {Tablet, EParameterIDLastTransducerUsed, false, nullptr},
    {Tablet, EParameterIDTabletSystemID, false, nullptr},
    {Tablet, EParameterIDPnPID, false, nullptr},

    {TabletManager, EParameterIDCount, false, ContextCount},
    {TabletManager, EParameterIDMaxItems, false, ContextLimit},
    {TabletManager, EParameterIDActiveContext, false, ContextLife},
    {TabletManager, EParameterIDStatusSubordinate, false, ContextOverlap},
    {TabletManager, EParameterIDDimensions, false, nullptr},
    {TabletManager, EParameterIDContextHandling, true, nullptr},

    {Template, EParameterIDName, false, nullptr},
    {Template, EParameterIDPacketRate, false, nullptr},
    {Template, EParameterIDButtonMask1, false, nullptr},
    {Template, EParameterIDButtonMask2, false, nullptr},
    {Template, EParameterIDInputOrigin, false, nullptr},
    {Template, EParameterIDInputExtent, false, nullptr},
    {Template, EParameterIDOutputOrigin, false, nullptr},
    {Template, EParameterIDOutputExtent, false, nullptr},
    {Template, EParameterIDSensitivity, false, nullptr},
    {Template, EParameterIDSystemSensitivity, false, nullptr},
    {Template, EParameterIDSystemOrigin, false, nullptr},
    {Template, EParameterIDSystemExtent, false, nullptr},
    {Template, EParameterIDPlatformData, false, nullptr},
    {Template, EParameterIDMoveMask, false, nullptr},
    {Template, EParameterIDPacketData, false, nullptr},
    {Template, EParameterIDPacketMode, false, nullptr},
    {Template, EParameterIDMappingOptions, false, nullptr},
    {Template, EParameterIDLocks, false, nullptr},
    {Template, EParameterIDSystemMode, false, nullptr},

    {Transducer, EParameterIDName, false, nullptr},
    {Transducer, EParameterIDCursorType, false, nullptr},
    {Transducer, EParameterIDPhysicalID, false, nullptr},
    {Transducer, EParameterIDSupportedPacketData, false, nullptr},
    {Transducer, EParameterIDButtonBits, false, nullptr},
    {Transducer, EParameterIDButtons, false, nullptr},
    {Transducer, EParameterIDNormalPressureButton, false, nullptr},
    {Transducer, EParameterIDTangentPressureButton, false, nullptr},

    {Control, EParameterIDName, false, nullptr},
    {Control, EParameterIDFunction, true, nullptr},
    {Control, EParameterIDLowerThreshold, true, nullptr},
    {Control, EParameterIDUpperThreshold, true, nullptr},
    {Control, EParameterIDPressCurveWintab, true, nullptr},

    {Context, EParameterIDName, true, nullptr},
    {Context, EParameterIDPacketRate, true, nullptr},
    {Context, EParameterIDStatus, true, nullptr},
    {Context, EParameterIDButtonMask1, true, nullptr},
    {Context, EParameterIDButtonMask2, true, nullptr},
    {Context, EParameterIDInputOrigin, true, nullptr},
    {Context, EParameterIDInputExtent, true, nullptr},
    {Context, EParameterIDOutputOrigin, true, nullptr},
    {Context, EParameterIDOutputExtent, true, nullptr},
    {Context, EParameterIDSensitivity, true, nullptr},
    {Context, EParameterIDSystemSensitivity, true, nullptr},
    {Context, EParameterIDSystemOrigin, true, nullptr},
    {Context, EParameterIDSystemExtent, true, nullptr},
    {Context, EParameterIDPlatformData, true, nullptr},
    {Context, EParameterIDMoveMask, true, nullptr},
    {Context, EParameterIDPacketData, true, nullptr},
    {Context, EParameterIDPacketMode, true, nullptr},
    {Context, EParameterIDMappingOptions, true, nullptr},
    {Context, EParameterIDLocks, true, nullptr},
    {Context, EParameterIDSystemMode, true, nullptr},
    {Context, EParameterIDOrigin, true, nullptr},
    {Context, EParameterIDExtensionData, true, nullptr},
    {Context, EParameterIDSystemContext, false, SystemContextOf},
    {Context, EParameterIDContextHandle, false, ContextHandleOf},
    {Context, EParameterIDExtensionProperty, false, ExtensionProperty},

    {ActiveContext, EParameterIDRange, false, QueueSize},
    {ActiveContext, EParameterIDMinMax, false, QueueBounds},
};

}  // namespace

std::span<const ParameterRule> ParameterRules() { return kRules; }

const ParameterRule* FindRule(ObjectKind kind, std::int32_t parameter)
{
    for (const ParameterRule& rule : kRules) {
        if (rule.kind == kind && rule.parameter == parameter)
            return &rule;
    }
    return nullptr;
}

}  // namespace qor::service::model
