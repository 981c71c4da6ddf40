// The hop from the library's relay thread to the application's thread that no pen sample can do
// without: a window message posted from another thread of the process (its owner checked, as
// the relay checks it) until the application's message wait has it in hand. Beside the round
// trips of the pen path (the Listen exchange, the application's WTPacket), it shows how much of
// that path the platform's messages take.
#pragma once

#include <optional>

namespace qor::bench {

// The median nanoseconds; nothing when the window or the thread could not be made.
std::optional<double> MeasurePostHop();

}  // namespace qor::bench
