// The library's side of the connect handshake: finds the service through its named objects and
// takes over the channel's handles into this process.
#pragma once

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
    bool SignalRequest();
    int WaitForReady(DWORD timeout);
    // Copies the service's block into this instance, duplicating the handles when they belong
    // to the service's process, and leaves the shared block empty for the next client. True when
    // the instance's block is complete.
    bool TakeOverHandles();

private:
    void CloseControlBlock();

    uint8_t* m_sharedBlock = nullptr;  // view of the named control block
    HANDLE m_sharedMapping = nullptr;
};
