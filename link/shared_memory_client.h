// The library's side of the connect handshake: finds the service through its named objects and
// takes over the channel's handles into this process.
#pragma once

#include <optional>

#include "link/process_handles.h"
#include "link/shared_memory_instance.h"

// Answers of the two waits of the handshake.
enum GateResult : int { kGateAcquired = 0, kGateNotInTime = 1, kGateMissing = 2 };

class CSharedMemoryClient : public CSharedMemoryInstance {
public:
    CSharedMemoryClient() = default;
    ~CSharedMemoryClient() override;

    // The service's mutex: acquired (and released at once) only shows the service is not
    // holding it.
    int WaitForMutex(DWORD timeout);
    bool OpenControlBlock();
    // Lists the handles this process holds, then signals the service: nothing it hands over
    // may be one of them.
    bool SignalRequest();
    int WaitForReady(DWORD timeout);
    // Copies the service's block into this instance, duplicating the handles when they belong
    // to the service's process, and leaves the shared block empty for the next client. True when
    // the instance's block is complete and its handles are the service's: five events and a
    // section, none of them a handle this process held before it signalled. A refused block
    // closes no handle this process held before it signalled.
    bool TakeOverHandles();

private:
    void CloseControlBlock();
    void CloseRequestEvent();
    bool AreTheServicesHandles(const qor::channel::ControlBlock& block, bool duplicatedHere) const;
    void CloseDuplicates(const qor::channel::ControlBlock& block) const;
    void CloseHandedOver(const qor::channel::ControlBlock& block) const;

    uint8_t* m_sharedBlock = nullptr;  // view of the named control block
    HANDLE m_sharedMapping = nullptr;
    // Held open from the listing until the take-over, so that its value cannot be handed out
    // again in between (to the service's duplicates, which would then look like ours).
    HANDLE m_requestEvent = nullptr;
    std::optional<CHeldHandles> m_heldBefore;
    bool m_duplicatedHere = false;
};
