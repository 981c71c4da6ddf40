#include "settings/map_references.h"

#include <map>

#include "diag/short_lock.h"

#include "settings/settings_containers.h"

namespace qor {
namespace {

struct Registry {
    CShortLock lock;
    uint32_t lastToken = 0;
    // Keyed by the map's address and a token that is never reused, so a stale reference to an
    // address that now holds another map names nothing.
    std::map<std::pair<uint32_t, uint32_t>, std::shared_ptr<CSettingsMap>> maps;
};

// Built at load, before any thread can publish or take a reference.
Registry g_registry;

uint32_t AddressOf(const CSettingsMap* map)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(map));
}

}  // namespace

SettingsMapReference PublishMapReference(std::shared_ptr<CSettingsMap> map)
{
    if (!map)
        return {};
    Registry& registry = g_registry;
    StShortLock guard(registry.lock);
    if (++registry.lastToken == 0)
        ++registry.lastToken;
    const SettingsMapReference reference{AddressOf(map.get()), registry.lastToken};
    registry.maps[{reference.object, reference.counter}] = std::move(map);
    return reference;
}

std::shared_ptr<CSettingsMap> TakeMapReference(const SettingsMapReference& reference)
{
    Registry& registry = g_registry;
    StShortLock guard(registry.lock);
    const auto found = registry.maps.find({reference.object, reference.counter});
    if (found == registry.maps.end())
        return {};
    std::shared_ptr<CSettingsMap> map = std::move(found->second);
    registry.maps.erase(found);
    return map;
}

}  // namespace qor
