#include "bench/pen_partner.h"

#include <windows.h>

#include "bench/clock.h"
#include "service/tablet_service.h"

namespace qor::bench {

// The parent writes the count and the period before it signals "go"; the partner writes the stamp
// before it signals "done". The events give the order in which the two sides use the block.
struct PenFeeder::Shared {
    volatile LONG count;
    volatile LONG periodNs;
    volatile LONGLONG lastStamp;
};

namespace {

using service::UniqueHandle;

constexpr DWORD kStartMs = 10000;
constexpr DWORD kServed = 0;
constexpr DWORD kFailed = 2;
constexpr DWORD kFoundService = 3;

// Spins to the moment: a sleep's granularity is a millisecond, far coarser than the periods.
void FeedRun(service::TabletService& service, PenFeeder::Shared& shared, std::uint32_t& serial)
{
    const std::uint32_t count = static_cast<std::uint32_t>(shared.count);
    const double ticksPerNs = TicksPerSecond() / 1e9;
    const std::int64_t start = Now();
    for (std::uint32_t n = 0; n < count; ++n) {
        const auto due = start + static_cast<std::int64_t>(n * static_cast<double>(shared.periodNs) * ticksPerNs);
        while (Now() < due) {
        }
        shared.lastStamp = Now();
        service.Pen(SampleNumber(serial++));
    }
}

}  // namespace

service::PenSample SampleNumber(std::uint32_t n)
{
    service::PenSample sample;
    sample.tablet = 1;
    // x runs from 10000 to 10999 and starts over: sample 999 is at 10999 and sample 1000 at 10000,
    // so neighbours still differ.
    sample.x = static_cast<std::int32_t>(10000 + n % 1000);
    sample.y = 10000;
    sample.pressure = n % 4096;
    return sample;
}

std::optional<PenFeeder> PenFeeder::Start()
{
    const std::uint32_t self = GetCurrentProcessId();
    const auto event = [&](const char* name, BOOL manual) {
        return UniqueHandle(CreateEventA(nullptr, manual, FALSE, SharedObjectName(self, name).c_str()));
    };
    UniqueHandle ready = event("pens-ready", TRUE);
    UniqueHandle go = event("pens-go", FALSE);
    UniqueHandle done = event("pens-done", FALSE);
    UniqueHandle stop = event("pens-stop", TRUE);
    UniqueHandle mapping(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Shared),
                                            SharedObjectName(self, "pens-block").c_str()));
    if (!ready || !go || !done || !stop || !mapping)
        return std::nullopt;
    auto* shared = static_cast<Shared*>(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, sizeof(Shared)));
    if (shared == nullptr)
        return std::nullopt;
    Partner partner = Partner::Start(kPensRole, PartnerProgram::ServiceSide);
    const HANDLE started[] = {ready.Get(), partner.Process()};
    if (!partner || WaitForMultipleObjects(2, started, FALSE, kStartMs) != WAIT_OBJECT_0) {
        UnmapViewOfFile(shared);
        return std::nullopt;
    }
    return PenFeeder(std::move(partner), std::move(mapping), shared, std::move(go), std::move(done), std::move(stop));
}

PenFeeder::PenFeeder(Partner partner, UniqueHandle mapping, Shared* shared, UniqueHandle go, UniqueHandle done,
                     UniqueHandle stop)
    : m_partner(std::move(partner)), m_mapping(std::move(mapping)), m_shared(shared), m_go(std::move(go)),
      m_done(std::move(done)), m_stop(std::move(stop))
{
}

// The pointer is taken out of the other feeder, so that only one destructor unmaps the view.
PenFeeder::PenFeeder(PenFeeder&& other) noexcept
    : m_partner(std::move(other.m_partner)), m_mapping(std::move(other.m_mapping)),
      m_shared(std::exchange(other.m_shared, nullptr)), m_go(std::move(other.m_go)), m_done(std::move(other.m_done)),
      m_stop(std::move(other.m_stop))
{
}

void PenFeeder::Begin(std::uint32_t count, std::uint32_t periodNs)
{
    // The block must be filled before the event is set, because the partner reads it as soon as it
    // wakes. The period is read again for each sample, so the block has to stay as it is until
    // Finish has returned true.
    m_shared->count = static_cast<LONG>(count);
    m_shared->periodNs = static_cast<LONG>(periodNs);
    SetEvent(m_go.Get());
}

bool PenFeeder::Finish(std::uint32_t timeoutMs) { return WaitForSingleObject(m_done.Get(), timeoutMs) == WAIT_OBJECT_0; }

std::int64_t PenFeeder::LastStamp() const { return m_shared->lastStamp; }

PenFeeder::~PenFeeder()
{
    if (m_stop) {
        // The partner gets up to ten seconds to leave by itself. The destructor of m_partner runs
        // after this body and ends a process that is still there.
        SetEvent(m_stop.Get());
        m_partner.ExitCode(kStartMs);
    }
    if (m_shared != nullptr)
        UnmapViewOfFile(m_shared);
}

int RunPenPartner(std::uint32_t parentPid)
{
    const auto name = [parentPid](const char* object) { return SharedObjectName(parentPid, object); };
    const UniqueHandle parent = OpenParent(parentPid);
    const UniqueHandle ready(OpenEventA(EVENT_MODIFY_STATE, FALSE, name("pens-ready").c_str()));
    const UniqueHandle go(OpenEventA(SYNCHRONIZE, FALSE, name("pens-go").c_str()));
    const UniqueHandle done(OpenEventA(EVENT_MODIFY_STATE, FALSE, name("pens-done").c_str()));
    const UniqueHandle stop(OpenEventA(SYNCHRONIZE, FALSE, name("pens-stop").c_str()));
    const UniqueHandle mapping(OpenFileMappingA(FILE_MAP_WRITE, FALSE, name("pens-block").c_str()));
    if (!parent || !ready || !go || !done || !stop || !mapping)
        return kFailed;
    auto* shared = static_cast<PenFeeder::Shared*>(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0));
    if (shared == nullptr)
        return kFailed;
    service::TabletService service;
    const service::StartResult started = service.Start();
    if (started != service::StartResult::Started) {
        UnmapViewOfFile(shared);
        return started == service::StartResult::AlreadyRunning ? kFoundService : kFailed;
    }
    // Signalled only once the service runs, so the parent never opens its context before there is
    // a service to answer.
    SetEvent(ready.Get());
    // Counts on across runs, so the first sample of a run differs in x from the last one of the
    // run before.
    std::uint32_t serial = 0;
    const HANDLE waits[] = {go.Get(), stop.Get(), parent.Get()};
    // When several handles are signalled the lowest index wins, so a requested run is fed before
    // "stop" is obeyed. Every result other than "go" ends the loop.
    while (WaitForMultipleObjects(3, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
        FeedRun(service, *shared, serial);
        SetEvent(done.Get());
    }
    UnmapViewOfFile(shared);
    return kServed;
}

}  // namespace qor::bench
