// The process-wide state of the service link, shared by the request path and the relay thread.
// The client and its data view are touched only under the channel lock: a teardown can come
// from any thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "diag/orv_semaphore.h"
#include "link/shared_memory_client.h"

namespace qor::link {

extern SemaphorePtr g_setupLock;
extern SemaphorePtr g_channelLock;

struct ChannelState {
    std::unique_ptr<CSharedMemoryClient> client;
    // Counts channels, so that a thread can tell whether the channel it used is still the one
    // in place. Changed under the channel lock; read without it only as a hint.
    std::atomic<uint32_t> generation{0};
    HANDLE quitEvent = nullptr;  // created with the first channel, kept for the process's life
    HANDLE relayThread = nullptr;
    // The generation of the relay thread that is still inside its loop, 0 once it has left it.
    // Unload waits only for a thread inside its loop: one that has left it may be exiting, and
    // an exiting thread needs the loader lock that unload holds.
    std::atomic<uint32_t> relayInLoop{0};
    std::atomic<bool> hasClient{false};  // read without a lock only to skip the setup
    // Set by the relay thread when the service closed the channel in place: nothing sent over it
    // would be answered, so the next request builds a new channel before it goes.
    std::atomic<bool> serviceClosed{false};
};
extern ChannelState g_channel;

// Called with the channel lock held: the client goes, with its handles.
void DeleteClientLocked();

// Called with no lock held, after an exchange found the channel dead: unless another thread got
// there first, stops the relay thread and deletes the client, so the next request builds a new
// channel.
void TearDownChannel(uint32_t generation);

// Called by the relay thread of channel `generation` when it saw the channel's closed event.
void MarkClosedByService(uint32_t generation);

// Called with no lock held before a request: a channel the service has closed goes (as after a
// timeout), so that the request is sent over a new one.
void DropChannelTheServiceClosed();

}  // namespace qor::link
