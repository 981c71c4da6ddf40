#include "link/request_path.h"

#include <cstring>

#include "diag/trace.h"
#include "link/channel_state.h"
#include "link/event_packet.h"
#include "link/localised_message_box.h"
#include "link/new_service_watch.h"
#include "link/queue_attachment.h"
#include "link/registry.h"
#include "link/relay_thread.h"
#include "link/version_text.h"

using namespace qor::link;
using namespace qor;

namespace {

constexpr DWORD kAnswerTimeout = 3000;
constexpr DWORD kMutexTimeout = 5000;
constexpr DWORD kReadyTimeout = 100;

// NotCompared lasts until both versions have been read, so a failed version query is tried again
// by the next call. Good and Bad are final for the process.
enum class VersionGate { NotCompared, Good, Bad };
std::atomic<VersionGate> g_versionGate{VersionGate::NotCompared};

// Read once per process, at the first setup.
DWORD g_wintabTimeout = 180000;
bool g_timeoutRead = false;
bool g_driverNotRunning = false;
std::atomic<bool> g_serviceBoxShown{false};

// Steps 7 to 9 of a setup: through the service's gate to a claim on its control block, the
// handshake, the data view.
uint16_t Connect(CSharedMemoryClient& client)
{
    int claim = client.ClaimControlBlock(kMutexTimeout);
    if (claim == kGateMissing || claim == kGateNotInTime) {
        bool stopped = false, running = false;
        if (!WaitForService(g_wintabTimeout, stopped, running))
            return kStatusServiceUnreachable;
        if (stopped) {
            g_driverNotRunning = true;
            return kStatusServiceUnreachable;
        }
        claim = client.ClaimControlBlock(kMutexTimeout);
    }
    if (claim != kGateAcquired || !client.SignalRequest() || client.WaitForReady(kReadyTimeout) != kGateAcquired)
        return kStatusServiceUnreachable;
    ResetEvent(g_channel.quitEvent);
    if (!client.TakeOverHandles())
        return kStatusServiceUnreachable;
    if (!client.MapDataView())
        return kStatusChannelFailure;
    return kStatusSuccess;
}

void ShowServiceBoxOnce(bool showBox)
{
    if (!g_driverNotRunning)
        return;
    TRACE_DEBUG("Driver not running\r\n");
    if (showBox && !g_serviceBoxShown.exchange(true))
        ShowLocalisedMessageBox(4002, 4003);
}

// Packs the request into the data area; a request too large for it goes without its data.
bool PackRequest(CEventPacket& packet, uint8_t* area, uint32_t size)
{
    // Any failure of this first Pack leads to the second try, which alters the caller's packet:
    // its data stays dropped whatever the result.
    if (packet.Pack(area, size, QueueAttach))
        return true;
    packet.SetData(0, nullptr);
    packet.Status = kStatusDataDropped;
    return packet.Pack(area, size, QueueAttach);
}

bool ChannelIsDead(int signal)
{
    return signal == kChannelTimeout || signal == kChannelClosed || signal == kChannelServiceEnded;
}

// A channel that stopped answering goes; after a service that ended (rather than one that hangs)
// the contexts are brought over to the next one as soon as it is there.
void DropDeadChannel(int signal, uint32_t generation)
{
    if (!ChannelIsDead(signal))
        return;
    TearDownChannel(generation);
    if (signal != kChannelTimeout)
        WatchForNewService();
}

void TraceFailedRead(int signal)
{
    if (signal == kChannelTimeout)
        TRACE_DEBUG("Shared memory timeout failure (delete)\r\n");
    else if (signal == kChannelServiceEnded)
        TRACE_DEBUG("Shared memory service ended (delete)\r\n");
    else
        TRACE_DEBUG("Shared memory read failure\r\n");
}

}  // namespace

uint16_t SetupSharedMemoryClient(bool showBox)
{
    // This check lets callers skip the setup lock once a channel exists. The one after the lock
    // catches a channel that another thread built while this one waited.
    if (g_channel.hasClient)
        return kStatusSuccess;
    SemaphorePtr setupLock = g_setupLock;
    StSemaphoreLock setup(setupLock);
    if (g_channel.hasClient)
        return kStatusSuccess;
    if (!g_channel.quitEvent)
        g_channel.quitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_timeoutRead) {
        g_wintabTimeout = ReadRegistryDword(L"WintabTimeout", g_wintabTimeout);
        g_timeoutRead = true;
        // A timeout of 0 marks the box as already shown, which keeps it away for the whole
        // process.
        if (g_wintabTimeout == 0)
            g_serviceBoxShown = true;
    }
    // Only tests for the access right that TakeOverHandles needs later; failing here leaves the
    // service's shared block untouched.
    const HANDLE self = OpenProcess(PROCESS_DUP_HANDLE, FALSE, GetCurrentProcessId());
    if (!self) {
        TRACE_DEBUG("SetupSharedMemoryClient cannot dup handles\r\n");
        return kStatusServiceUnreachable;
    }
    CloseHandle(self);
    std::unique_ptr<CSharedMemoryClient> client(new (std::nothrow) CSharedMemoryClient);
    if (!client)
        return kStatusNoMemory;
    // Connect runs under the setup lock but without the channel lock, because its waits can be
    // long: by default 5 s for the mutex, about 181 s for the service and 5 s for the mutex again.
    const uint16_t status = Connect(*client);
    if (status != kStatusSuccess) {
        client.reset();
        ShowServiceBoxOnce(showBox);
        return status;
    }
    // Read now, because the move below leaves `client` empty before the trace line needs the
    // number.
    const uint32_t connection = client->ConnectionNumber();
    {
        SemaphorePtr channelLock = g_channelLock;
        StSemaphoreLock channel(channelLock);
        g_channel.client = std::move(client);
        // Must go up before the relay thread starts, since that thread is given the number of the
        // channel it belongs to.
        ++g_channel.generation;
        g_channel.hasClient = true;
        g_channel.serviceClosed = false;
        g_channel.relayThread = StartRelayThread(g_channel.generation);
    }
    TRACE_DEBUG("Opened shared memory client %lu\r\n", static_cast<unsigned long>(connection));
    return kStatusSuccess;
}

uint16_t ActualTAAEventCall(CEventPacket& packet, bool showBox, uint32_t queueCapacity)
{
    DropChannelTheServiceClosed();
    if (const uint16_t status = SetupSharedMemoryClient(showBox))
        return status;
    uint32_t generation = 0;
    int signal = kChannelFailure;
    {
        SemaphorePtr channelLock = g_channelLock;
        StSemaphoreLock channel(channelLock);
        CSharedMemoryClient* client = g_channel.client.get();
        if (!client || !client->DataView())
            return kStatusChannelFailure;
        generation = g_channel.generation;
        uint8_t* area = client->DataView();
        const uint32_t size = client->DataSize();
        // Where a queue read's packets may land is fixed now, before the answer replaces the
        // request's data with the other process's.
        const QueueDestination destination = QueueDestinationOf(packet, queueCapacity);
        if (!PackRequest(packet, area, size))
            return kStatusRequestFailed;
        client->Write();
        signal = client->Read(kAnswerTimeout, nullptr);
        if (signal == kChannelAnswer) {
            // An answer that is not a packet image is a failure, not the request's own status.
            const uint16_t unpacked = packet.Unpack(area, size, &destination);
            return unpacked ? unpacked : packet.Status;
        }
        TraceFailedRead(signal);
    }
    DropDeadChannel(signal, generation);
    return kStatusChannelFailure;
}

uint32_t RawTAAEventCall(void* buffer, uint32_t size, bool showBox)
{
    DropChannelTheServiceClosed();
    if (SetupSharedMemoryClient(showBox) != kStatusSuccess)
        return 0;
    uint32_t generation = 0;
    int signal = kChannelFailure;
    {
        SemaphorePtr channelLock = g_channelLock;
        StSemaphoreLock channel(channelLock);
        CSharedMemoryClient* client = g_channel.client.get();
        if (!client || !client->DataView())
            return 0;
        uint8_t* area = client->DataView();
        const uint32_t areaSize = client->DataSize();
        if (!buffer)
            return areaSize;
        if (size > areaSize)
            return 0;
        generation = g_channel.generation;
        std::memcpy(area, buffer, size);
        client->Write();
        signal = client->Read(kAnswerTimeout, nullptr);
        if (signal == kChannelAnswer) {
            const uint32_t answered =
                qor::ReadSharedLe<uint32_t>(std::span<const uint8_t>(area, areaSize), 8).value_or(0);
            if (answered <= size)
                std::memcpy(buffer, area, answered);
            return answered;
        }
        TraceFailedRead(signal);
    }
    DropDeadChannel(signal, generation);
    return 0;
}

// Uses the ungated exchange, since SimpleTAAEventCall calls this to settle its gate and would
// otherwise recurse. `version` is left alone on failure.
uint16_t GetDriverVersion(VersionRecord& version, bool showBox)
{
    CEventPacket packet;
    packet.Command = ECommand::Get;
    packet.AddKey(EObjectIDSystem, 0, 0);
    packet.AddKey(EParameterIDDriverVersion, 0, 0);
    const uint16_t status = ActualTAAEventCall(packet, showBox);
    if (status == kStatusSuccess)
        version = packet.UnPackData(VersionRecord{});
    return status;
}

uint16_t GetSelfVersion(VersionRecord& version)
{
    version = qor::ParseVersionText(qor::kLibraryVersionText);
    // 0.0 counts as a text that could not be read; `version` has been overwritten by then.
    return version.major == 0 && version.minor == 0 ? kStatusInvalid : kStatusSuccess;
}

uint32_t SimpleTAAEventCall(CEventPacket& packet, uint32_t queueCapacity)
{
    VersionGate gate = g_versionGate;
    if (gate == VersionGate::Bad) {
        TRACE_DEBUG("SimpleTAAEventCall - Asked (already failed)\r\n");
        return kStatusRequestFailed;
    }
    if (gate == VersionGate::NotCompared) {
        VersionRecord driver;
        if (GetDriverVersion(driver, true) != kStatusSuccess) {
            TRACE_DEBUG("SimpleTAAEventCall - GetDriverVersion failed\r\n");
            return kStatusRequestFailed;
        }
        VersionRecord own;
        if (GetSelfVersion(own) != kStatusSuccess) {
            TRACE_DEBUG("SimpleTAAEventCall - GetSelfVersion failed\r\n");
            return kStatusRequestFailed;
        }
        TRACE_DEBUG("Wintab %d.%d.%d.%d  Driver %d.%d.%d.%d\r\n", own.major, own.minor, own.revision, own.build,
                    driver.major, driver.minor, driver.revision, driver.build);
        const bool good =
            own.major == driver.major && own.minor == driver.minor && own.revision == driver.revision;
        // Only the thread that settles the comparison shows the box.
        VersionGate expected = VersionGate::NotCompared;
        const bool settled = g_versionGate.compare_exchange_strong(expected, good ? VersionGate::Good : VersionGate::Bad);
        if (!good) {
            if (settled)
                ShowLocalisedMessageBox(4000, 4001);
            return kStatusRequestFailed;
        }
    }
    if (const uint16_t status = ActualTAAEventCall(packet, false, queueCapacity)) {
        TRACE_DEBUG("SimpleTAAEventCall - ActualTAAEventCall failed (%d)\r\n", packet.LastKey().Identifier);
        return kStatusRequestFailed;
    }
    // Success returns a size and not a status, so an answer without data gives 0.
    return packet.DataSize;
}

uint32_t ChannelGeneration()
{
    SemaphorePtr channelLock = g_channelLock;
    StSemaphoreLock channel(channelLock);
    return g_channel.client && !g_channel.serviceClosed ? g_channel.generation.load() : 0;
}

uint32_t ChannelGenerationHint()
{
    return g_channel.hasClient && !g_channel.serviceClosed ? g_channel.generation.load() : 0;
}

uint32_t ConnectChannel()
{
    DropChannelTheServiceClosed();
    if (SetupSharedMemoryClient(false) != kStatusSuccess)
        return 0;
    return ChannelGeneration();
}

void ShutdownServiceLink()
{
    if (g_channel.relayThread) {
        // Unload holds the loader lock. A relay thread still inside its loop holds a module
        // reference, so it can only be here at process exit, when the system has ended it
        // already; one that has left its loop (on this thread, or exiting on another) would need
        // the loader lock to finish and is not waited for.
        if (g_channel.relayInLoop == g_channel.generation) {
            SetEvent(g_channel.quitEvent);
            WaitForSingleObject(g_channel.relayThread, INFINITE);
        }
        CloseHandle(g_channel.relayThread);
        g_channel.relayThread = nullptr;
    }
    if (g_channel.client)
        DeleteClientLocked();
    if (g_channel.quitEvent)
        CloseHandle(g_channel.quitEvent);
    g_channel.quitEvent = nullptr;
}
