#include "link/relay_thread.h"

#include "diag/trace.h"
#include "link/channel_state.h"
#include "link/event_packet.h"
#include "link/notification.h"
#include "link/queue_attachment.h"
#include "link/control_block.h"
#include "link/relay_hooks.h"

using namespace qor::link;

namespace {

constexpr DWORD kAnswerTimeout = 3000;
// How often a thread watching for a new service looks for its named objects.
constexpr DWORD kWatchSlice = 100;

HMODULE ModuleOfThisLibrary()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ModuleOfThisLibrary), &module);
    return module;
}

enum class Exchange { Answered, Skipped, ChannelGone, TimedOut };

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
        return Exchange::ChannelGone;
    case kChannelServiceEnded:
        TRACE_DEBUG("Shared memory service ended\r\n");
        g_channel.serviceClosed = true;
        return Exchange::ChannelGone;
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

// After the service closed channel `generation` while the application holds contexts: this
// thread stays to watch for the next service, and lets go of the channel, so that a request
// that replaces the channel does not wait for it. False when there is nothing to watch for.
bool DetachToWatch(uint32_t generation)
{
    if (!ContextsWaitForService())
        return false;
    SemaphorePtr channelLock = g_channelLock;
    StSemaphoreLock channel(channelLock);
    if (!g_channel.client || g_channel.generation != generation || !g_channel.relayThread)
        return false;
    CloseHandle(g_channel.relayThread);
    g_channel.relayThread = nullptr;
    return true;
}

bool ServiceObjectsExist()
{
    const HANDLE gate = OpenMutexA(SYNCHRONIZE, FALSE, qor::channel::ObjectName(qor::channel::NamedObject::Mutex));
    if (!gate)
        return false;
    CloseHandle(gate);
    return true;
}

// Looks for a new service a slice at a time (a service announces itself by no event a client
// could wait on, only by its named objects) and brings the contexts over once it is there; ends
// when that is done or the application holds no context any more. A request of the application
// may get there first: then the recovery finds the contexts at home.
void WatchForNewService()
{
    for (;;) {
        Sleep(kWatchSlice);
        if (!ContextsWaitForService())
            return;
        if (ServiceObjectsExist() && RecoverContextsOnNewService())
            return;
    }
}

// True when the service closed the channel and this thread is to watch for the next one.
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
            return DetachToWatch(generation);
        }
        if (signal == kChannelServiceEnded) {
            // Nothing to set: an exchange under way watches the service itself.
            TRACE_DEBUG("Shared memory service ended\r\n");
            MarkClosedByService(generation);
            return false;
        }
        if (signal != kChannelOtherRequest)
            return false;
        switch (Listen(packet, generation)) {
        case Exchange::Answered: Deliver(packet); break;
        case Exchange::Skipped: break;
        case Exchange::ChannelGone:
        case Exchange::TimedOut: return false;
        }
    }
}

}  // namespace

DWORD WINAPI RelayThread(LPVOID parameter)
{
    uint32_t generation = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parameter));
    try {
        if (RelayLoop(generation))
            WatchForNewService();
    } catch (...) {
    }
    const HMODULE module = ModuleOfThisLibrary();
    // Said before the module reference goes: from here on an unload must not wait for this
    // thread. A newer channel's thread has its own mark, which this one leaves alone.
    g_channel.relayInLoop.compare_exchange_strong(generation, 0);
    // Drops the module reference its creator took for it and ends in one step, so the library
    // may unload right then.
    FreeLibraryAndExitThread(module, 0);
}

HANDLE StartRelayThread(uint32_t generation)
{
    // The thread's module reference is taken here, before it exists: were the thread to take it
    // itself, an application that frees the library at once could unload it (and wait for the
    // thread under the loader lock) before the thread got that far.
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&RelayThread), &module))
        return nullptr;
    g_channel.relayInLoop = generation;
    const HANDLE thread = CreateThread(nullptr, 0, RelayThread,
                                       reinterpret_cast<LPVOID>(static_cast<uintptr_t>(generation)), 0, nullptr);
    if (!thread) {
        g_channel.relayInLoop = 0;
        FreeLibrary(module);
    }
    return thread;
}
