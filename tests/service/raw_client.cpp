/*
 * Plays the client's side of the handshake by hand and then trades images with the service.
 * Connecting leaves the process id in the named control block, signals the service, waits for its
 * ready event and takes over the handles it put in the block. From then on requests and answers
 * share one mapped area, so an answer replaces the request, and events tell whose turn it is.
 * Sending and receiving need a connect that succeeded.
 */
#include "tests/service/raw_client.h"

#include <algorithm>

#include "link/event_packet.h"

namespace qor::test {
namespace {

using channel::NamedObject;
using channel::ObjectName;
using service::MappedView;
using service::UniqueHandle;

// The library gives the service 100 ms to answer a connect; a test client waits seconds, so that
// a loaded machine does not fail a test of the service's side. (A refused handshake costs a
// test this long.)
constexpr DWORD kReadyWait = 3000;

// The mutex is released as soon as it is acquired: a client waits its turn here but does not hold
// the gate during the rest of the handshake.
bool PassGate()
{
    const UniqueHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, ObjectName(NamedObject::Mutex)));
    if (!mutex || WaitForSingleObject(mutex.Get(), 5000) != WAIT_OBJECT_0)
        return false;
    ReleaseMutex(mutex.Get());
    return true;
}

bool SignalEvent(NamedObject which)
{
    const UniqueHandle event(OpenEventA(EVENT_ALL_ACCESS, FALSE, ObjectName(which)));
    return event && SetEvent(event.Get());
}

bool WaitForReady()
{
    const UniqueHandle event(OpenEventA(SYNCHRONIZE, FALSE, ObjectName(NamedObject::ReadyEvent)));
    return event && WaitForSingleObject(event.Get(), kReadyWait) == WAIT_OBJECT_0;
}

// The mapping is declared before the view because the view is made from its handle. Callers test
// view before they use Block().
struct NamedBlock {
    UniqueHandle mapping{OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, ObjectName(NamedObject::ControlBlock))};
    MappedView view{mapping.Get(), channel::kControlBlockSize};

    std::span<std::uint8_t, channel::kControlBlockSize> Block() const
    {
        return std::span<std::uint8_t, channel::kControlBlockSize>(view.Data(), channel::kControlBlockSize);
    }
};

// A slot that is not in kHandleSlots gives the index one past the end, so callers must pass one
// that is.
std::size_t SlotIndex(std::uint32_t slot)
{
    return static_cast<std::size_t>(std::find(channel::kHandleSlots.begin(), channel::kHandleSlots.end(), slot) -
                                    channel::kHandleSlots.begin());
}

}  // namespace

bool NamedBlockIsEmpty()
{
    const NamedBlock named;
    return named.view && channel::IsEmpty(named.Block());
}

bool RawClient::Knock()
{
    if (!PassGate())
        return false;
    const NamedBlock named;
    if (!named.view)
        return false;
    // The id has to be in the block before the event tells the service to look.
    channel::SetField32(named.Block(), channel::kProcessIdOffset, GetCurrentProcessId());
    return SignalEvent(NamedObject::RequestEvent);
}

bool RawClient::Connect()
{
    Close();
    const NamedBlock named;
    if (!named.view || !Knock() || !WaitForReady() || !TakeOver(named.Block())) {
        Close();
        return false;
    }
    return true;
}

bool RawClient::TakeOver(std::span<std::uint8_t, channel::kControlBlockSize> shared)
{
    channel::ControlBlock block;
    // The shared block is copied and then emptied, even when it turns out incomplete, so that the
    // next client finds it free. The checks below work on the copy.
    std::copy(shared.begin(), shared.end(), block.begin());
    channel::MakeEmpty(shared);
    m_blockProcessId = channel::Field32(block, channel::kProcessIdOffset);
    if (!channel::IsComplete(block))
        return false;
    // Handles of another process are duplicated from it; handles of this one are ours already.
    const bool foreign = m_blockProcessId != GetCurrentProcessId();
    const UniqueHandle source(foreign ? OpenProcess(PROCESS_DUP_HANDLE, FALSE, m_blockProcessId) : nullptr);
    if (foreign && !source)
        return false;
    for (std::size_t i = 0; i < m_handles.size(); ++i) {
        HANDLE handle = reinterpret_cast<HANDLE>(std::uintptr_t{channel::Slot(block, channel::kHandleSlots[i])});
        if (foreign && !DuplicateHandle(source.Get(), handle, GetCurrentProcess(), &handle, 0, FALSE,
                                       DUPLICATE_SAME_ACCESS))
            return false;
        // Ownership passes to m_handles one by one. If a later slot fails, Connect calls Close,
        // which releases those already taken.
        m_handles[i] = UniqueHandle(handle);
    }
    m_view = MappedView(Handle(channel::kDataMappingOffset), channel::Field32(block, channel::kDataSizeOffset));
    return static_cast<bool>(m_view);
}

HANDLE RawClient::Handle(std::uint32_t slot) const { return m_handles[SlotIndex(slot)].Get(); }

void RawClient::Send(CEventPacket& packet)
{
    packet.Pack(m_view.Data(), m_view.Size(), nullptr);
    SetEvent(Handle(channel::kRequestWrittenOffset));
}

void RawClient::SendBytes(std::span<const std::uint8_t> image)
{
    // An image larger than the area is cut to the area's size.
    std::copy_n(image.begin(), std::min<std::size_t>(image.size(), m_view.Size()), m_view.Data());
    SetEvent(Handle(channel::kRequestWrittenOffset));
}

Outcome RawClient::Receive(CEventPacket& packet, DWORD timeoutMs)
{
    // The closed event comes first because the wait reports the lowest signalled index: if both
    // are set, the result is Closed and the answer is not read.
    const HANDLE waits[] = {Handle(channel::kClosedOffset), Handle(channel::kAnswerReadyOffset)};
    switch (WaitForMultipleObjects(2, waits, FALSE, timeoutMs)) {
    case WAIT_OBJECT_0:
        return Outcome::Closed;
    case WAIT_OBJECT_0 + 1:
        return packet.Unpack(m_view.Data(), m_view.Size()) == 0 ? Outcome::Answered : Outcome::NotAnImage;
    default:
        return Outcome::NoAnswer;
    }
}

Outcome RawClient::Exchange(CEventPacket& packet, DWORD timeoutMs)
{
    Send(packet);
    return Receive(packet, timeoutMs);
}

void RawClient::Close()
{
    // The view doubles as the sign of a completed connect, so a failed one does not signal closed.
    // The event must be set before the loop below gives up its handle.
    if (m_view)
        SetEvent(Handle(channel::kClosedOffset));
    m_view.Reset();
    for (UniqueHandle& handle : m_handles)
        handle.Reset();
    m_blockProcessId = 0;
}

}  // namespace qor::test
