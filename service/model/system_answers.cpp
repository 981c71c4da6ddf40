#include "service/model/system_answers.h"

#include <algorithm>

#include "service/model/rule_answers.h"

namespace qor::service::model {
namespace {

bool IsOn(const TabletObject& tablet) { return tablet.values.at(EParameterIDTabletStatus).at(0) != 0; }
constexpr std::size_t kManagerRecordSize = 16;
constexpr std::size_t kManagerHandleOffset = 4;

}  // namespace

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

}  // namespace qor::service::model
