// In-process references to settings maps, as a service in the library's own process hands a
// notification over: 8 bytes naming a map that this process registered and keeps alive until the
// reference is taken. An address from anywhere else names nothing.
#pragma once

#include <cstdint>
#include <memory>

class CSettingsMap;

// The 8 bytes of a notification's in-process map reference: the map's address, then the address
// of its reference-count block, both 32-bit. Only an address the library can prove to be one of
// its own live maps may be turned back into a map.
struct SettingsMapReference {
    std::uint32_t object = 0;
    std::uint32_t counter = 0;

    friend bool operator==(const SettingsMapReference&, const SettingsMapReference&) = default;
};
inline constexpr std::uint32_t kSettingsMapReferenceSize = 8;

namespace qor {

// Registers the map and answers the reference that carries it; the registry holds one count
// on the map until TakeMapReference.
SettingsMapReference PublishMapReference(std::shared_ptr<CSettingsMap> map);

// The map a reference names, handing its count over to the caller; empty for a reference that
// this process did not publish (or that was taken already).
std::shared_ptr<CSettingsMap> TakeMapReference(const SettingsMapReference& reference);

}  // namespace qor
