// tablet-sim on a console: "ready" once the named objects exist, then one reply line per command
// line, until standard input ends or Ctrl-C.
#pragma once

#include "service/sim/sim_options.h"

namespace qor::sim {

int RunOnConsole(const SimOptions& options);

}  // namespace qor::sim
