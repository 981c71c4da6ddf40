// Many application threads calling the library at once while the service keeps its relay thread
// busy with notifications: how many calls a second get through, and how long the slowest single
// call waited. Every caller has to get its turn; none may starve behind the others.
#pragma once

#include <cstdint>

namespace qor::bench {

inline constexpr const char* kStormRole = "--storm";
inline constexpr int kContentionThreads = 16;

// Measures and prints the figures; the benchmark's exit code for them.
int ReportContention();

// The partner: hosts the tablet service and sends the parent a steady storm of notifications
// until the parent says stop or is gone. Answers the process's exit code.
int RunStormPartner(std::uint32_t parentPid);

}  // namespace qor::bench
