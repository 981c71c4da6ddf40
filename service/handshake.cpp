#include "service/handshake.h"

namespace qor::service {
namespace {

// Clients hold the mutex only for a moment; anything longer means it is not coming back.
constexpr DWORD kGateWaitMs = 5000;

// The client empties the block when it has taken the handles over; there is no signal for it.
bool WaitUntilEmpty(std::span<const std::uint8_t, channel::kControlBlockSize> block, DWORD timeoutMs, HANDLE stop)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (channel::IsEmpty(block))
            return true;
        // One last look: the client may have emptied it while we waited.
        if (GetTickCount64() - start > timeoutMs || WaitForSingleObject(stop, 1) == WAIT_OBJECT_0)
            return channel::IsEmpty(block);
    }
}

}  // namespace

ConnectHandshake::ConnectHandshake(const NamedObjects& objects, const HandshakeSettings& settings, HANDLE stop)
    : m_objects(objects), m_settings(settings), m_stop(stop)
{
    const DWORD waited = WaitForSingleObject(objects.Mutex(), kGateWaitMs);
    m_gateHeld = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

ConnectHandshake::~ConnectHandshake()
{
    if (m_gateHeld)
        ReleaseMutex(m_objects.Mutex());
}

std::unique_ptr<Channel> ConnectHandshake::Offer(std::uint32_t connection, const std::optional<Fault>& fault)
{
    if (!m_gateHeld)
        return nullptr;
    const auto block = m_objects.Block();
    const std::uint32_t clientPid = channel::Field32(block, channel::kProcessIdOffset);
    std::unique_ptr<Channel> made;
    if (clientPid != 0 && !(fault && fault->kind == FaultKind::RefuseReady))
        made = Channel::Open(clientPid, m_settings.dataSize, connection, m_settings.duplicate);
    if (made && !made->FillBlock(block)) {
        made->RevokeHandOver();
        made.reset();
    }
    if (!made) {
        channel::MakeEmpty(block);
        return nullptr;
    }
    m_incomplete = fault && fault->kind == FaultKind::IncompleteBlock;
    if (m_incomplete)
        channel::SetField32(block, channel::kDataSizeOffset, 0);
    return made;
}

TakeOver ConnectHandshake::AwaitTakeOver()
{
    SetEvent(m_objects.ReadyEvent());
    if (!WaitUntilEmpty(m_objects.Block(), m_settings.takeOverMs, m_stop)) {
        // A ready signal left set would be taken by the next client before its block is filled.
        // It goes first: whoever sees the block empty finds no stale signal.
        ResetEvent(m_objects.ReadyEvent());
        channel::MakeEmpty(m_objects.Block());
        return TakeOver::Abandoned;
    }
    return m_incomplete ? TakeOver::Incomplete : TakeOver::Done;
}

}  // namespace qor::service
