#include "service/model/packet_queue.h"

#include <algorithm>

namespace qor::service::model {

bool PacketQueue::Add(QueuedPacket packet, std::size_t capacity, std::optional<std::size_t> statusOffset)
{
    if (m_packets.size() >= capacity) {
        m_overflowed = true;
        return false;
    }
    if (m_overflowed && statusOffset && *statusOffset < packet.bytes.size())
        packet.bytes[*statusOffset] |= static_cast<std::uint8_t>(kQueueError);
    m_overflowed = false;
    m_packets.push_back(std::move(packet));
    return true;
}

void PacketQueue::Drop(std::size_t count)
{
    m_packets.erase(m_packets.begin(), m_packets.begin() + static_cast<std::ptrdiff_t>(std::min(count, m_packets.size())));
}

namespace {

// True when `serial` is `limit` or came before it: at most half a cycle behind it. A queue holds
// far fewer packets than that, so its packets up to `limit` are always its oldest.
bool AtOrBefore(std::uint16_t serial, std::uint16_t limit)
{
    const std::uint32_t behind = (limit + std::uint32_t{kLastSerial} - serial) % kLastSerial;
    return behind < kLastSerial / 2u;
}

}  // namespace

bool PacketQueue::DropUpTo(std::uint16_t serial)
{
    if (serial == 0 || serial > kLastSerial)
        return false;
    std::size_t count = 0;
    bool found = false;
    for (; count < m_packets.size() && AtOrBefore(m_packets[count].serial, serial); ++count)
        found = found || m_packets[count].serial == serial;
    Drop(count);
    return found;
}

void PacketQueue::Remove(const std::vector<std::size_t>& positions)
{
    for (auto position = positions.rbegin(); position != positions.rend(); ++position) {
        if (*position < m_packets.size())
            m_packets.erase(m_packets.begin() + static_cast<std::ptrdiff_t>(*position));
    }
}

}  // namespace qor::service::model
