/*
 * Formats a clock time and two ids as a trace line's prefix.
 */
#include "diag/trace_prefix.h"

#include <cstdio>

namespace qor {

std::string FormatTracePrefix(const TraceClock& time, uint32_t processId, uint32_t threadId)
{
    char text[64];
    // The remainders bound the clock fields; with ten-digit ids the text is 41 characters, within
    // the buffer.
    const int length = std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u -- %05lu/%05lu -- ",
                                     time.hour % 100, time.minute % 100, time.second % 100,
                                     time.millisecond % 1000, static_cast<unsigned long>(processId),
                                     static_cast<unsigned long>(threadId));
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

}  // namespace qor
