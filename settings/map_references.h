// In-process references to settings maps, as a service in the library's own process hands a
// notification over: 8 bytes naming a map that this process registered and keeps alive until the
// reference is taken. An address from anywhere else names nothing.
#pragma once

#include <memory>

#include "link/answer_records.h"

class CSettingsMap;

namespace qor {

// Registers the map and answers the reference that carries it; the registry holds one count
// on the map until TakeMapReference.
SettingsMapReference PublishMapReference(std::shared_ptr<CSettingsMap> map);

// The map a reference names, handing its count over to the caller; empty for a reference that
// this process did not publish (or that was taken already).
std::shared_ptr<CSettingsMap> TakeMapReference(const SettingsMapReference& reference);

}  // namespace qor
