#include "link/connect_claim.h"

#include <cstdio>

#include "link/control_block.h"

namespace qor::channel {
namespace {

volatile LONG* WordAt(std::uint8_t* block, std::uint32_t offset)
{
    return reinterpret_cast<volatile LONG*>(block + offset);
}

// A process of another user cannot be opened and yet lives: only a process id that names no
// process, or a process that has ended, is known to be gone.
bool HasEnded(std::uint32_t processId)
{
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

}  // namespace

std::uint32_t ClaimHolder(std::uint8_t* block)
{
    return static_cast<std::uint32_t>(InterlockedCompareExchange(WordAt(block, kProcessIdOffset), 0, 0));
}

bool PutClaim(std::uint8_t* block, std::uint32_t expected, std::uint32_t own)
{
    return InterlockedCompareExchange(WordAt(block, kProcessIdOffset), static_cast<LONG>(own),
                                      static_cast<LONG>(expected)) == static_cast<LONG>(expected);
}

void ClearAnswer(std::uint8_t* block)
{
    for (std::uint32_t offset = kConnectionOffset; offset < kEndMagicOffset; offset += 4)
        *WordAt(block, offset) = 0;
}

void ReleaseClaim(std::uint8_t* block)
{
    ClearAnswer(block);
    InterlockedExchange(WordAt(block, kProcessIdOffset), 0);
}

bool CConnectTurn::Take(DWORD timeout)
{
    if (m_held)
        return true;
    if (!m_mutex) {
        char name[64];
        std::snprintf(name, sizeof name, "OrvelaQorWintabConnectTurn%lu", static_cast<unsigned long>(GetCurrentProcessId()));
        m_mutex = CreateMutexA(nullptr, FALSE, name);
    }
    // A copy that ended in its turn (its thread ended, or it was unloaded mid-way) leaves the
    // mutex abandoned: the turn is free.
    const DWORD waited = m_mutex ? WaitForSingleObject(m_mutex, timeout) : WAIT_FAILED;
    m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    return m_held;
}

void CConnectTurn::Give()
{
    if (m_held)
        ReleaseMutex(m_mutex);
    m_held = false;
    if (m_mutex)
        CloseHandle(m_mutex);
    m_mutex = nullptr;
}

bool CStaleClaims::IsStale(std::uint32_t holder)
{
    if (holder == GetCurrentProcessId() ? m_turnHeld : HasEnded(holder))
        return true;
    const ULONGLONG now = GetTickCount64();
    if (holder != m_holder) {
        m_holder = holder;
        m_since = now;
        return false;
    }
    return now - m_since > kStaleClaimMs;
}

}  // namespace qor::channel
