// Whole requests as a client in another process has them answered: packed into the channel's
// data area, signalled, answered by a tablet service hosted by a partner process, unpacked.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace qor::bench {

inline constexpr const char* kServeRole = "--serve";

enum class ChannelRun {
    Measured,
    ServiceRunning,  // another service holds the named objects of this session
    Failed,
};

struct ChannelCosts {
    ChannelRun run = ChannelRun::Failed;
    std::vector<double> nanoseconds;  // in the order of TypicalRequests
};

ChannelCosts MeasureOverChannel();

// Runs `measure` while a service partner serves the session's named objects: Measured when it
// answered true, ServiceRunning when another service holds the names, else Failed.
ChannelRun WithServicePartner(const std::function<bool()>& measure);

// The service partner: runs the tablet service until the parent says stop or is gone. Answers
// the process's exit code.
int RunServicePartner(std::uint32_t parentPid);

}  // namespace qor::bench
