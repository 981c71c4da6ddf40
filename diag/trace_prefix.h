// The prefix of a trace-file line: "hh:mm:ss.mmm -- ppppp/ttttt -- ".
#pragma once

#include <cstdint>
#include <string>

namespace qor {

struct TraceClock {
    unsigned hour, minute, second, millisecond;
};

std::string FormatTracePrefix(const TraceClock& time, uint32_t processId, uint32_t threadId);

}  // namespace qor
