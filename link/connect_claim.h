// The claim by which one client at a time asks the service to connect: its process id at offset 4
// of the named control block, put there over 0 by compare-exchange, and only while the client
// holds the service's gate mutex, so that no handshake of the service runs meanwhile. The block is
// the client's from then until it has emptied it again. A claim whose process has ended, or that
// stays put longer than any handshake can take, is stale and may be taken over: a client killed
// mid-connect must not keep every later one out.
#pragma once

#include <windows.h>

#include <cstdint>

namespace qor::channel {

// How long a claimant waits for the service to begin its handshake (the service then holds the
// gate) before it gives its claim up; a claim seen unchanged with the gate free for longer than
// kStaleClaimMs is older than that and than any handshake.
constexpr DWORD kClaimPatienceMs = 1000;
constexpr DWORD kStaleClaimMs = 3 * kClaimPatienceMs;

// The process id that holds the claim on the mapped block, 0 for none.
std::uint32_t ClaimHolder(std::uint8_t* block);
// Puts `own` in place of `expected`; whether `expected` was there.
bool PutClaim(std::uint8_t* block, std::uint32_t expected, std::uint32_t own);
// Zeroes the block between the process id and the end magic: what a claim taken over may find.
void ClearAnswer(std::uint8_t* block);
// Clears the answer, then the process id: the next client finds the block free only once it is
// empty.
void ReleaseClaim(std::uint8_t* block);

// Copies of this library in one process (an application's own beside one a plug-in loads) share
// its process id, which is all a claim shows: they take turns, through a mutex named after the
// process, from a claim to its end. A turn not had in time (another copy hangs in its connect, or
// some process squats the name) lets the claim's age decide, as between processes.
class CConnectTurn {
public:
    CConnectTurn() = default;
    ~CConnectTurn() { Give(); }
    CConnectTurn(const CConnectTurn&) = delete;
    CConnectTurn& operator=(const CConnectTurn&) = delete;

    // Whether the turn is this copy's on return.
    bool Take(DWORD timeout);
    // On the thread that took it.
    void Give();

private:
    HANDLE m_mutex = nullptr;
    bool m_held = false;
};

// Tells a stale claim from one a handshake is still working on, from what a client saw each time
// it passed the gate. `turnHeld`: no other copy of the library in this process is connecting, so
// a claim naming this process is a leftover.
class CStaleClaims {
public:
    explicit CStaleClaims(bool turnHeld) : m_turnHeld(turnHeld) {}
    bool IsStale(std::uint32_t holder);
    // The client found the gate held: a handshake ran, so what it saw before tells nothing now.
    void Forget() { m_holder = 0; }

private:
    bool m_turnHeld;
    std::uint32_t m_holder = 0;
    ULONGLONG m_since = 0;
};

}  // namespace qor::channel
