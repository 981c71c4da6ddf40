// The library's side of the connect handshake: finds the service through its named objects and
// takes over the channel's handles into this process.
#pragma once

#include <optional>

#include "link/connect_claim.h"
#include "link/process_handles.h"
#include "link/shared_memory_instance.h"

// Answers of the two waits of the handshake: the claim (kGateAcquired once the control block is
// this client's) and the ready signal.
enum GateResult : int { kGateAcquired = 0, kGateNotInTime = 1, kGateMissing = 2, kGateNoBlock = 3 };

class CSharedMemoryClient : public CSharedMemoryInstance {
public:
    CSharedMemoryClient() = default;
    ~CSharedMemoryClient() override;

    // Passes the service's gate and, while holding it, claims the named control block: this
    // process's id put over 0. While another client holds the claim it passes the gate again
    // (held by the service while it serves that client), taking a stale claim over. kGateMissing
    // when there is no gate, kGateNoBlock when the block cannot be mapped, kGateNotInTime when no
    // claim was had within `timeout`.
    int ClaimControlBlock(DWORD timeout);
    // Lists the handles this process holds, then signals the service: nothing it hands over
    // may be one of them.
    bool SignalRequest();
    // Waits for the ready signal in slices of `slice`, for as long as the service is seen working
    // on this client's claim: it holds the gate, or has not begun within the claim's patience.
    // A client that gives up leaves no claim behind for the service to answer.
    int WaitForReady(DWORD slice);
    // Copies the service's block into this instance, duplicating the handles when they belong
    // to the service's process, and leaves the shared block empty for the next client. True when
    // the instance's block is complete and its handles are the service's: five events and a
    // section, none of them a handle this process held before it signalled. A refused block
    // closes no handle this process held before it signalled.
    bool TakeOverHandles();

private:
    enum class Handshake { Serving, NotBegun, Over };

    int ClaimUnderTheGate(DWORD timeout, ULONGLONG start, qor::channel::CStaleClaims& stale);
    bool OpenControlBlock();
    bool TryClaim(qor::channel::CStaleClaims& stale);
    // Between slices of the ready wait: what became of the claim. Under the gate, one that the
    // service has not begun on is given up when `giveUp` says so.
    Handshake LookAtHandshake(bool giveUp);
    void WithdrawClaim();
    void CloseControlBlock();
    void CloseRequestEvent();
    bool AreTheServicesHandles(const qor::channel::ControlBlock& block, bool duplicatedHere);
    void CloseDuplicates(const qor::channel::ControlBlock& block) const;
    void CloseHandedOver(const qor::channel::ControlBlock& block);
    bool HeldBefore(uint32_t value);

    qor::channel::CConnectTurn m_turn;  // among the copies of this library in this process
    bool m_claimed = false;            // the named block holds this client's claim
    uint8_t* m_sharedBlock = nullptr;  // view of the named control block
    HANDLE m_sharedMapping = nullptr;
    // Held open from the listing until the take-over, so that its value cannot be handed out
    // again in between (to the service's duplicates, which would then look like ours).
    HANDLE m_requestEvent = nullptr;
    std::optional<CHeldHandles> m_heldBefore;
    bool m_heldListedAgain = false;
    bool m_duplicatedHere = false;
};
