// Stroke scripts: timed tablet readings, one per line, for tablet-sim to play at the tablet's
// packet rate.
//
//   # a short stroke with the default pen
//   0    x=10000 y=10000 pressure=0
//   40   x=12000 y=10500 pressure=3000 buttons=1
//   120  x=20000 y=14000 pressure=2500 buttons=1
//   160  x=20000 y=14000 pressure=0 buttons=0
//   200  out
//
// Each line starts with its time in milliseconds from the start (never less than the line
// before), then the words of a reading (service/sim/sample_words.h). A line keeps what the lines
// before it said and changes what it names; it is in range unless it says "out". Between two
// lines, positions, pressures and angles move in a straight line; the cursor, the buttons and
// the range change at the later line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "service/pen_sample.h"

namespace qor::sim {

struct StrokeKey {
    std::uint32_t at = 0;  // milliseconds from the start
    service::PenSample sample;
};

struct StrokeScript {
    std::vector<StrokeKey> keys;  // at least one, in time order
};

// The script, or the error, "line N: ...".
std::variant<StrokeScript, std::string> ParseStroke(std::string_view text);

// The reading at `at` milliseconds: before the first line the first, after the last the last.
service::PenSample SampleAt(const StrokeScript& script, std::uint32_t at);

}  // namespace qor::sim
