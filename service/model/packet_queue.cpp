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

void PacketQueue::Remove(const std::vector<std::size_t>& positions)
{
    for (auto position = positions.rbegin(); position != positions.rend(); ++position) {
        if (*position < m_packets.size())
            m_packets.erase(m_packets.begin() + static_cast<std::ptrdiff_t>(*position));
    }
}

}  // namespace qor::service::model
