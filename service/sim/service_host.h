// tablet-sim --service: the same service under the service control manager, as
// "OTabletServiceQor". Running once the named objects exist; stops on SERVICE_CONTROL_STOP.
#pragma once

#include "service/sim/sim_options.h"

namespace qor::sim {

inline constexpr const char kWindowsServiceName[] = "OTabletServiceQor";

int RunUnderServiceManager(const SimOptions& options);

}  // namespace qor::sim
