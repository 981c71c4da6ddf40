// The floor under every request over the channel: a bare round trip to another process over the
// same kind of shared memory and auto-reset events, with nothing to answer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace qor::bench {

inline constexpr const char* kEchoRole = "--echo";

// Nanoseconds per round trip with an echo partner; nothing when it could not be set up.
std::optional<double> MeasureRoundTrip();

// Runs `measure` with one round trip to a running echo partner as its argument; false when the
// partner could not be set up, did not end cleanly or `measure` answered false.
bool WithRoundTrip(const std::function<bool(const std::function<bool()>& roundTrip)>& measure);

// The echo partner: copies each message back until told to end or until the parent is gone.
// Answers the process's exit code.
int RunEchoPartner(std::uint32_t parentPid);

}  // namespace qor::bench
