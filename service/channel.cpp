/*
 * Makes what one client shares with the service and describes it in a control block. Open yields a
 * complete channel or nothing. FillBlock then writes the handle values, duplicated into the client
 * where needed, and RevokeHandOver can close those duplicates again while the channel keeps its
 * own handles.
 */
#include "service/channel.h"

#include <array>

namespace qor::service {
namespace {

// Windows handle values have only 32 significant bits, in 64-bit processes too, so the cut loses
// nothing.
std::uint32_t SlotValue(HANDLE handle)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace

std::unique_ptr<Channel> Channel::Open(std::uint32_t clientPid, std::uint32_t dataSize,
                                       std::uint32_t connection, bool duplicate)
{
    std::unique_ptr<Channel> made(new Channel);
    made->m_clientPid = clientPid;
    made->m_connection = connection;
    // A client in this process gets duplicates too: its teardown closes what it was given, and
    // that must not be the service's own handles.
    made->m_duplicate = duplicate || clientPid == GetCurrentProcessId();
    made->m_clientProcess = UniqueHandle(
        OpenProcess(SYNCHRONIZE | (made->m_duplicate ? PROCESS_DUP_HANDLE : 0), FALSE, clientPid));
    // The mapping has no name, so the client reaches it through the handle in the block.
    made->m_mapping = UniqueHandle(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, dataSize, nullptr));
    if (!made->m_clientProcess || !made->m_mapping)
        return nullptr;
    made->m_view = MappedView(made->m_mapping.Get(), dataSize);
    if (!made->m_view)
        return nullptr;
    for (UniqueHandle& event : made->m_events) {
        event = MakeEvent();
        if (!event)
            return nullptr;
    }
    return made;
}

bool Channel::FillBlock(std::span<std::uint8_t, channel::kControlBlockSize> block)
{
    // The mapping sits fourth, between the events, so m_events[3] goes to slot 4 and m_events[4]
    // to slot 5.
    const std::array<HANDLE, 6> own = {m_events[0].Get(), m_events[1].Get(), m_events[2].Get(),
                                       m_mapping.Get(),   m_events[3].Get(), m_events[4].Get()};
    static_assert(channel::kHandleSlots[3] == channel::kDataMappingOffset);
    channel::MakeEmpty(block);
    for (std::size_t i = 0; i < own.size(); ++i) {
        HANDLE value = own[i];
        if (m_duplicate) {
            if (!DuplicateHandle(GetCurrentProcess(), own[i], m_clientProcess.Get(), &value, 0, FALSE,
                                 DUPLICATE_SAME_ACCESS))
                return false;
            // Noted at once, so that RevokeHandOver can still close the earlier duplicates when a
            // later one fails.
            m_handedOver.push_back(value);
        }
        channel::SetSlot(block, channel::kHandleSlots[i], SlotValue(value));
    }
    channel::SetField32(block, channel::kProcessIdOffset, m_duplicate ? m_clientPid : GetCurrentProcessId());
    channel::SetSlot(block, channel::kConnectionOffset, m_connection);
    channel::SetField32(block, channel::kDataSizeOffset, m_view.Size());
    return true;
}

void Channel::RevokeHandOver()
{
    for (HANDLE handle : m_handedOver)
        DuplicateHandle(m_clientProcess.Get(), handle, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
    // A second call must not close these values again: the client may by then use the same numbers
    // for other handles.
    m_handedOver.clear();
}

}  // namespace qor::service
