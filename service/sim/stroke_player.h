// Plays a stroke script into the service in real time: one reading per period of the tablet's
// packet rate, from the script's start to its last line, each timed by the system tick count at
// the start plus its place in the script.
#pragma once

#include <cstddef>

#include "service/sim/stroke_script.h"
#include "service/tablet_service.h"

namespace qor::sim {

struct PlayOutcome {
    std::size_t readings = 0;  // readings the service took
    service::PenResult result = service::PenResult::Delivered;  // what stopped the play, if not Delivered
};

PlayOutcome PlayStroke(service::TabletService& service, const StrokeScript& script);

}  // namespace qor::sim
