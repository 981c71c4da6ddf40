// A tablet service in a partner process that takes pen samples on the parent's word, so that the
// parent measures what an application in another process gets of them: one sample stamped with
// the moment it went in, or a paced run of them.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "bench/partner.h"
#include "service/pen_sample.h"
#include "service/win_handles.h"

namespace qor::bench {

inline constexpr const char* kPensRole = "--pens";

// The parent's side: starts the partner and hands it runs of samples.
class PenFeeder {
public:
    // Nothing when the partner could not be started or another service holds the names.
    static std::optional<PenFeeder> Start();

    // Has the partner feed `count` samples on the built-in tablet, each moving the pen, one
    // every `periodNs` (0: back to back); Finish waits until the last went in, false when it
    // did not within `timeoutMs`. LastStamp: the performance counter as the last one went in.
    void Begin(std::uint32_t count, std::uint32_t periodNs);
    bool Finish(std::uint32_t timeoutMs);
    bool Feed(std::uint32_t count, std::uint32_t timeoutMs) { return Begin(count, 0), Finish(timeoutMs); }
    std::int64_t LastStamp() const;
    // The performance counter ticks per second.
    static double TicksPerSecond();

    // The block both sides share: the run asked for, the stamp of its last sample.
    struct Shared;

    ~PenFeeder();
    PenFeeder(PenFeeder&& other) noexcept;
    PenFeeder& operator=(PenFeeder&&) = delete;

private:
    PenFeeder(Partner partner, service::UniqueHandle mapping, Shared* shared, service::UniqueHandle go,
              service::UniqueHandle done, service::UniqueHandle stop);

    Partner m_partner;
    service::UniqueHandle m_mapping;
    Shared* m_shared;
    service::UniqueHandle m_go, m_done, m_stop;
};

// Sample n of a run: inside the built-in tablet's area, each at another x than the one before, so
// that every one is news to the context that has the pen.
service::PenSample SampleNumber(std::uint32_t n);

// The partner: runs the tablet service and feeds samples until the parent says stop or is gone.
int RunPenPartner(std::uint32_t parentPid);

}  // namespace qor::bench
