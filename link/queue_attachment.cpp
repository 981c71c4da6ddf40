/*
 * Moves the pen packets of a queue read between the caller's buffer and the image. Pack calls
 * QueueAttach to copy the request's own block in, and UnpackImage calls QueueAttachReturn to copy
 * the answer's block out. The destination comes from the request through QueueDestinationOf, so
 * the address in the answered record is never followed.
 */
#include "link/queue_attachment.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "diag/trace.h"
#include "link/event_packet.h"
#include "link/image_bytes.h"

namespace {

// The 64-bit address field as an address of this process; 0 when there is none or it cannot be
// one here.
std::uintptr_t BufferAddress(std::span<const std::uint8_t> record)
{
    const std::uint64_t address = qor::ReadLe<std::uint64_t>(record, kQueueBufferOffset).value_or(0);
    // In a 32-bit process 0x100001000 would be narrowed to 0x1000, a different address, so it
    // counts as none.
    return address <= std::numeric_limits<std::uintptr_t>::max() ? static_cast<std::uintptr_t>(address) : 0;
}

std::span<const std::uint8_t> DataOf(const CEventPacket& packet)
{
    if (packet.Buffer == nullptr)
        return {};
    return {packet.Buffer, packet.DataSize};
}

}  // namespace

QueueDestination QueueDestinationOf(const CEventPacket& request, std::uint32_t capacity)
{
    if (request.Command != ECommand::Get || request.LastKey().Identifier != EParameterIDQueue)
        return {};
    const std::uintptr_t address = BufferAddress(DataOf(request));
    return {address, address != 0 ? capacity : 0};
}

std::optional<std::uint32_t> QueueAttach(std::span<const std::uint8_t> requestData,
                                         std::span<std::uint8_t> room)
{
    const std::uint16_t length = qor::ReadLe<std::uint16_t>(requestData, kQueueDataBytesOffset).value_or(0);
    const std::uintptr_t address = BufferAddress(requestData);
    if (length == 0 || address == 0)
        return 0;
    // A block too large is refused, not cut: the empty result makes Pack fail, while 0 lets the
    // request go without packets.
    if (length > room.size())
        return std::nullopt;
    std::memcpy(room.data(), reinterpret_cast<const void*>(address), length);
    return length;
}

void QueueAttachReturn(const QueueDestination& destination,
                       std::span<std::uint8_t> answerData,
                       std::span<const std::uint8_t> blob)
{
    if (destination.address == 0)
        return;
    const std::uint16_t claimed = qor::ReadLe<std::uint16_t>(answerData, kQueueDataBytesOffset).value_or(0);
    // A claim of 120 with a blob of 100 and a capacity of 80 copies 80, and 80 is written back to
    // the record.
    const std::size_t length = std::min<std::size_t>({claimed, blob.size(), destination.capacity});
    if (length < claimed)
        TRACE_DEBUG("QueueAttachReturn - attached packets cut from %u to %u bytes\r\n",
                    static_cast<unsigned>(claimed), static_cast<unsigned>(length));
    if (length != 0)
        std::memmove(reinterpret_cast<void*>(destination.address), blob.data(), length);
    qor::WriteLe(answerData, kQueueDataBytesOffset, static_cast<std::uint16_t>(length));
}
