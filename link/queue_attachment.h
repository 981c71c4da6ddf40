// The block of pen packets that a queue read (EParameterIDQueue, Get) carries besides its
// QueueRequest record.
//
// The answered record's buffer address is the other process's word, and so is its claimed
// length: the packets go only to the buffer this library named in the request, and never more
// of them than the image really holds or than that buffer takes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

class CEventPacket;

// QueueRequest, 40 bytes, little-endian.
inline constexpr std::uint32_t kQueueRequestSize = 40;
inline constexpr std::uint32_t kQueueDataBytesOffset = 14;  // 16 bits: the attached length
inline constexpr std::uint32_t kQueueBufferOffset = 24;     // 64 bits: the packet buffer's address

// Where the answer's packets may go, fixed before the request leaves.
struct QueueDestination {
    std::uintptr_t address = 0;
    std::uint32_t capacity = 0;  // bytes the buffer takes; nothing is copied when 0
};

// The buffer a request names: the address in its QueueRequest for a queue Get, with the
// `capacity` the requesting operation knows it to have; empty for any other request. Read it
// before the exchange: after the answer the packet's data is the other process's.
QueueDestination QueueDestinationOf(const CEventPacket& request, std::uint32_t capacity);

// Attach routine for Pack: the request's own attached block, its length at offset 14 and its
// address at offset 24 of the QueueRequest (the library sends the length as 0).
std::optional<std::uint32_t> QueueAttach(std::span<const std::uint8_t> requestData,
                                         std::span<std::uint8_t> room);

// Attach-return routine of Unpack: copies the answer's attached block to the destination, at
// most the length the answered record claims, the blob's size and the destination's capacity,
// and puts the length it copied into the answered record's length field, so that the operation
// counts only packets that arrived. Nothing happens without a destination.
void QueueAttachReturn(const QueueDestination& destination,
                       std::span<std::uint8_t> answerData,
                       std::span<const std::uint8_t> blob);
