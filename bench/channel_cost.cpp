#include "bench/channel_cost.h"

#include <windows.h>

#include <memory>

#include "bench/measure.h"
#include "bench/partner.h"
#include "bench/typical_requests.h"
#include "link/event_packet.h"
#include "link/shared_memory_client.h"
#include "service/tablet_service.h"

namespace qor::bench {
namespace {

using service::UniqueHandle;

// Exit codes of the service partner.
constexpr DWORD kPartnerServed = 0;
constexpr DWORD kPartnerFailed = 2;
// Separate from failure so that the parent can answer ServiceRunning.
constexpr DWORD kPartnerFoundService = 3;

// Limits the wait for the partner's start and, after stop, is also passed when asking for its exit
// code.
constexpr DWORD kServiceStartMs = 10000;
constexpr DWORD kGateMs = 5000;
constexpr DWORD kReadyMs = 2000;
constexpr DWORD kAnswerMs = 3000;

// The library's own connect steps, without its waiting for a Windows service that is starting.
bool Connect(CSharedMemoryClient& client)
{
    return client.ClaimControlBlock(kGateMs) == kGateAcquired && client.SignalRequest() &&
           client.WaitForReady(kReadyMs) == kGateAcquired && client.TakeOverHandles() && client.MapDataView();
}

// One exchange as the library's request path makes it; true for an answer with success.
bool Exchange(CSharedMemoryClient& client, const CEventPacket& request, CEventPacket& answer)
{
    // A request that cannot be packed is given up before the service is signalled.
    if (!request.Pack(client.DataView(), client.DataSize(), nullptr))
        return false;
    client.Write();
    return client.Read(kAnswerMs, nullptr) == kChannelAnswer &&
           answer.Unpack(client.DataView(), client.DataSize()) == kStatusSuccess && answer.Status == kStatusSuccess;
}

ChannelCosts MeasureRequests()
{
    CSharedMemoryClient client;
    if (!Connect(client))
        return {};
    const std::uint32_t self = GetCurrentProcessId();
    CEventPacket answer;
    // This exchange is outside the timing; it creates the context that the typical requests are
    // built with.
    if (!Exchange(client, *PacketOf(ContextCreation(self)), answer))
        return {};
    // Taken out at once, because the timed exchanges below unpack into the same answer.
    const std::uint16_t context = CreatedHandle({answer.Buffer, answer.DataSize});

    ChannelCosts costs{ChannelRun::Measured, {}};
    for (const TypicalRequest& typical : TypicalRequests(self, context)) {
        // Built before the timed call, so the cost covers packing, signalling, waiting and
        // unpacking but not making the request.
        const std::unique_ptr<CEventPacket> request = PacketOf(typical.request);
        const std::optional<double> nanoseconds =
            NanosecondsPerCall([&] { return Exchange(client, *request, answer); });
        // One missing figure discards the whole list, so a Measured result has a cost for every
        // typical request, in their order.
        if (!nanoseconds)
            return {};
        costs.nanoseconds.push_back(*nanoseconds);
    }
    return costs;
}

}  // namespace

ChannelRun WithServicePartner(const std::function<bool()>& measure)
{
    const std::uint32_t self = GetCurrentProcessId();
    const UniqueHandle ready(CreateEventA(nullptr, TRUE, FALSE, SharedObjectName(self, "service-ready").c_str()));
    const UniqueHandle stop(CreateEventA(nullptr, TRUE, FALSE, SharedObjectName(self, "service-stop").c_str()));
    if (!ready || !stop)
        return ChannelRun::Failed;
    const Partner partner = Partner::Start(kServeRole, PartnerProgram::ServiceSide);
    if (!partner)
        return ChannelRun::Failed;
    const HANDLE started[] = {ready.Get(), partner.Process()};
    if (WaitForMultipleObjects(2, started, FALSE, kServiceStartMs) != WAIT_OBJECT_0)
        return partner.ExitCode(0) == kPartnerFoundService ? ChannelRun::ServiceRunning : ChannelRun::Failed;

    const bool measured = measure();
    SetEvent(stop.Get());
    if (partner.ExitCode(kServiceStartMs) != kPartnerServed || !measured)
        return ChannelRun::Failed;
    return ChannelRun::Measured;
}

ChannelCosts MeasureOverChannel()
{
    ChannelCosts costs;
    const ChannelRun run = WithServicePartner([&] {
        costs = MeasureRequests();
        return costs.run == ChannelRun::Measured;
    });
    // Costs already gathered are dropped if the partner did not end with its served code.
    if (run != ChannelRun::Measured)
        return {run, {}};
    return costs;
}

int RunServicePartner(std::uint32_t parentPid)
{
    const auto name = [parentPid](const char* object) { return SharedObjectName(parentPid, object); };
    const UniqueHandle parent = OpenParent(parentPid);
    // Each event is opened with just the right it needs: ready is set here, stop is waited for.
    const UniqueHandle ready(OpenEventA(EVENT_MODIFY_STATE, FALSE, name("service-ready").c_str()));
    const UniqueHandle stop(OpenEventA(SYNCHRONIZE, FALSE, name("service-stop").c_str()));
    if (!parent || !ready || !stop)
        return kPartnerFailed;
    service::TabletService service;
    switch (service.Start()) {
    case service::StartResult::Started:
        break;
    case service::StartResult::AlreadyRunning:
        return kPartnerFoundService;
    case service::StartResult::Failed:
        return kPartnerFailed;
    }
    // Comes after a successful start, because the parent begins to connect as soon as it sees this
    // event.
    SetEvent(ready.Get());
    const HANDLE waits[] = {stop.Get(), parent.Get()};
    // Either handle ends the wait; the parent's keeps the partner from outliving a parent that
    // died without setting stop.
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    return kPartnerServed;
}

}  // namespace qor::bench
