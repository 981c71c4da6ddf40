// The tablet service's Windows service, "OTabletServiceQor", as some tests register it.
#pragma once

namespace qor::test {

// Stops and removes a registration that a killed test left behind, so that a test starts from
// none (and one that registers its own does not find a stale one).
void RemoveStaleTabletService();

}  // namespace qor::test
