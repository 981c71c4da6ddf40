// A context's packet queue: packets in arrival order, each with its serial, bounded by the
// context's queue size. A packet that finds the queue full is lost, and the next one that gets
// in says so with TPS_QUEUE_ERR, as a Wintab application expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace qor::service::model {

struct QueuedPacket {
    std::uint16_t serial = 0;
    std::vector<std::uint8_t> bytes;  // in the context's packet layout
};

inline constexpr std::uint32_t kQueueError = 0x02;  // TPS_QUEUE_ERR
// Serials run from 1 to kLastSerial, then from 1 again.
inline constexpr std::uint16_t kLastSerial = 0x7FFF;

class PacketQueue {
public:
    // Queues the packet unless `capacity` packets wait already. `statusOffset` is where its
    // pkStatus lies, when its layout has one. False when it was lost.
    bool Add(QueuedPacket packet, std::size_t capacity, std::optional<std::size_t> statusOffset);
    void Clear() { m_packets.clear(); }

    const std::deque<QueuedPacket>& Packets() const { return m_packets; }
    // Removes the first `count` packets.
    void Drop(std::size_t count);
    // Removes every packet up to and including `serial` in serial order, the wrap included,
    // whether or not that serial is still queued; true when a packet had it. A serial no packet
    // can carry (0, or above kLastSerial) removes nothing.
    bool DropUpTo(std::uint16_t serial);
    // Removes the packets at these positions, which ascend.
    void Remove(const std::vector<std::size_t>& positions);

private:
    std::deque<QueuedPacket> m_packets;
    bool m_overflowed = false;
};

}  // namespace qor::service::model
