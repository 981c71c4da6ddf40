// Many application threads calling the library at once while the service keeps its relay thread
// busy with notifications: how many calls a second get through, and how long the slowest single
// call waited. Every caller has to get its turn; none may starve behind the others.
#pragma once

#include <cstdint>
#include <optional>

namespace qor::bench {

inline constexpr const char* kStormRole = "--storm";
inline constexpr int kContentionThreads = 16;

// Measures and prints the calls per second and the spread of single calls; answers the slowest
// call in milliseconds, or nothing when the threads could not be set up or got a wrong answer.
std::optional<double> MeasureSlowestCallMs();

// The partner: hosts the tablet service and sends the parent a steady storm of notifications
// until the parent says stop or is gone. Answers the process's exit code.
int RunStormPartner(std::uint32_t parentPid);

}  // namespace qor::bench
