// The floor under every request over the channel: a bare round trip to another process over the
// same kind of shared memory and auto-reset events, with nothing to answer.
#pragma once

#include <cstdint>
#include <optional>

namespace qor::bench {

inline constexpr const char* kEchoRole = "--echo";

// Nanoseconds per round trip with an echo partner; nothing when it could not be set up.
std::optional<double> MeasureRoundTrip();

// The echo partner: copies each message back until told to end or until the parent is gone.
// Answers the process's exit code.
int RunEchoPartner(std::uint32_t parentPid);

}  // namespace qor::bench
