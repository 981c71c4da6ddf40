#include "link/relay_thread.h"

#include "diag/trace.h"
#include "link/channel_state.h"
#include "link/event_packet.h"
#include "link/notification.h"
#include "link/queue_attachment.h"
#include "link/library_thread.h"
#include "link/new_service_watch.h"
#include "link/relay_hooks.h"

using namespace qor::link;

namespace {

constexpr DWORD kAnswerTimeout = 3000;

enum class Exchange { Answered, Skipped, ChannelGone, ServiceEnded, TimedOut };

// One Listen exchange under the channel lock. The channel may have been torn down (or replaced)
// while this thread waited for the lock: then there is nothing to ask.
Exchange Listen(CEventPacket& packet, uint32_t generation)
{
    SemaphorePtr channelLock = g_channelLock;
    StSemaphoreLock channel(channelLock);
    CSharedMemoryClient* client = g_channel.client.get();
    if (!client || g_channel.generation != generation)
        return Exchange::ChannelGone;
    uint8_t* area = client->DataView();
    const uint32_t size = client->DataSize();
    if (!area || !packet.Pack(area, size, QueueAttach))
        return Exchange::Skipped;
    client->Write();
    switch (client->Read(kAnswerTimeout, nullptr)) {
    case kChannelAnswer:
        packet.Unpack(area, size);
        return Exchange::Answered;
    case kChannelTimeout:
        TRACE_DEBUG("Shared memory timeout failure (delete)\r\n");
        // Nobody waits for this thread now: it drops its own handle and the channel itself.
        if (g_channel.relayThread)
            CloseHandle(g_channel.relayThread);
        g_channel.relayThread = nullptr;
        DeleteClientLocked();
        return Exchange::TimedOut;
    case kChannelClosed:
        // This read used up the closed event: set it again for whoever waits next.
        client->SignalClosed();
        g_channel.serviceClosed = true;
        return Exchange::ServiceEnded;
    case kChannelServiceEnded:
        TRACE_DEBUG("Shared memory service ended\r\n");
        g_channel.serviceClosed = true;
        return Exchange::ServiceEnded;
    default:
        return Exchange::Skipped;
    }
}

void Deliver(CEventPacket& packet)
{
    if (!packet.CurrentKey)
        return;
    if (packet.CurrentKey->Identifier == EObjectIDClientNotify)
        packet.NextKey();
    if (!packet.CurrentKey || packet.CurrentKey->Identifier != EParameterIDPostMessage)
        return;
    NotificationMessage message = ReadNotification(packet);
    if (!message.window || !message.message)
        return;
    // The service relays for this application's windows only; it may not make the library post
    // to a window of another process.
    DWORD owner = 0;
    GetWindowThreadProcessId(message.window, &owner);
    if (owner != GetCurrentProcessId()) {
        TRACE_DEBUG("PostMessage refused: msg %i, window 0x%08lX is not of this process\r\n",
                    static_cast<int>(message.message),
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(message.window)));
        return;
    }
    if (!MapRelayedMessage(message))
        return;
    SetLastError(0);
    if (!PostMessageA(message.window, message.message, message.wParam, message.lParam))
        TRACE_DEBUG("PostMessage failed: msg %i, error %li\r\n", static_cast<int>(message.message),
                    static_cast<long>(GetLastError()));
}

// True when the loop ended because the service did (it closed the channel, or its process is
// gone); false when the channel was torn down or replaced here.
bool RelayLoop(uint32_t generation)
{
    CSharedMemoryClient* client = nullptr;
    HANDLE quit = nullptr;
    {
        SemaphorePtr channelLock = g_channelLock;
        StSemaphoreLock channel(channelLock);
        if (g_channel.generation != generation || !g_channel.client)
            return false;
        // The client outlives this thread: whoever deletes it first waits for the thread, or is it.
        client = g_channel.client.get();
        quit = g_channel.quitEvent;
    }
    for (;;) {
        CEventPacket packet;
        packet.Command = ECommand::Listen;
        const int signal = client->Wait(quit, INFINITE);
        if (signal == kChannelClosed) {
            // The closed event is auto-reset and this wait used it up; set it again so that an
            // exchange under way sees the channel closed at once instead of waiting out its
            // timeout, and have the next request build a new channel.
            client->SignalClosed();
            MarkClosedByService(generation);
            return true;
        }
        if (signal == kChannelServiceEnded) {
            // Nothing to set: an exchange under way watches the service itself.
            TRACE_DEBUG("Shared memory service ended\r\n");
            MarkClosedByService(generation);
            return true;
        }
        if (signal != kChannelOtherRequest)
            return false;
        switch (Listen(packet, generation)) {
        case Exchange::Answered: Deliver(packet); break;
        case Exchange::Skipped: break;
        case Exchange::ServiceEnded: return true;
        case Exchange::ChannelGone:
        case Exchange::TimedOut: return false;
        }
    }
}

}  // namespace

DWORD WINAPI RelayThread(LPVOID parameter)
{
    uint32_t generation = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parameter));
    bool serviceEnded = false;
    try {
        serviceEnded = RelayLoop(generation);
    } catch (...) {
    }
    // Said before the module reference goes: from here on an unload must not wait for this
    // thread. A newer channel's thread has its own mark, which this one leaves alone.
    g_channel.relayInLoop.compare_exchange_strong(generation, 0);
    if (serviceEnded)
        WatchForNewService();
    EndLibraryThread();
}

HANDLE StartRelayThread(uint32_t generation)
{
    g_channel.relayInLoop = generation;
    const HANDLE thread = StartLibraryThread(RelayThread, reinterpret_cast<LPVOID>(static_cast<uintptr_t>(generation)));
    if (!thread)
        g_channel.relayInLoop = 0;
    return thread;
}
