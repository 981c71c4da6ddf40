#include "link/channel_state.h"

namespace qor::link {

__attribute__((init_priority(203))) SemaphorePtr g_setupLock = std::make_shared<COrvSemaphore>(0);
__attribute__((init_priority(203))) SemaphorePtr g_channelLock = std::make_shared<COrvSemaphore>(0);
ChannelState g_channel;

void DeleteClientLocked()
{
    if (g_channel.client)
        g_channel.client->Close();
    g_channel.client.reset();
    g_channel.hasClient = false;
}

void TearDownChannel(uint32_t generation)
{
    // The setup lock keeps a new channel (which resets the quit event) from starting while the
    // old relay thread has not yet seen it. The channel lock is not held while waiting: the relay
    // thread may need it to finish its own exchange.
    SemaphorePtr setupLock = g_setupLock;
    StSemaphoreLock setup(setupLock);
    std::unique_ptr<CSharedMemoryClient> client;
    HANDLE relay = nullptr;
    {
        SemaphorePtr channelLock = g_channelLock;
        StSemaphoreLock channel(channelLock);
        if (!g_channel.client || g_channel.generation != generation)
            return;
        client = std::move(g_channel.client);
        g_channel.hasClient = false;
        relay = g_channel.relayThread;
        g_channel.relayThread = nullptr;
        if (g_channel.quitEvent)
            SetEvent(g_channel.quitEvent);
    }
    if (relay) {
        if (GetThreadId(relay) != GetCurrentThreadId())
            WaitForSingleObject(relay, INFINITE);
        CloseHandle(relay);
    }
    client->Close();
}

void MarkClosedByService(uint32_t generation)
{
    SemaphorePtr channelLock = g_channelLock;
    StSemaphoreLock channel(channelLock);
    if (g_channel.client && g_channel.generation == generation)
        g_channel.serviceClosed = true;
}

void DropChannelTheServiceClosed()
{
    if (!g_channel.serviceClosed)
        return;
    uint32_t generation = 0;
    {
        SemaphorePtr channelLock = g_channelLock;
        StSemaphoreLock channel(channelLock);
        if (!g_channel.client || !g_channel.serviceClosed)
            return;
        generation = g_channel.generation;
    }
    TearDownChannel(generation);
}

}  // namespace qor::link
