#include "service/model/queue_answers.h"

#include <algorithm>
#include <span>

#include "link/image_bytes.h"
#include "link/queue_attachment.h"
#include "service/model/rule_answers.h"

namespace qor::service::model {
namespace {

// QueueRequest
constexpr std::size_t kReadModeOffset = 4;
// Input fields run up to the packet limit; the data size, copied and found counts are written by
// Read.
constexpr std::size_t kBeginOffset = 8;
constexpr std::size_t kEndOffset = 10;
constexpr std::size_t kMaxPacketsOffset = 12;
constexpr std::size_t kDataBytesOffset = 14;
constexpr std::size_t kCopiedOffset = 16;
constexpr std::size_t kFoundOffset = 18;
constexpr std::size_t kBufferOffset = 24;
// QueueFlushRequest
constexpr std::size_t kFlushModeOffset = 0;
constexpr std::size_t kSerialOffset = 6;
constexpr std::size_t kCountOffset = 8;
constexpr std::size_t kResultOffset = 10;

constexpr std::uint32_t kAttachedLimit = UINT16_MAX;  // wDataBytes is 16 bits
// A read takes what fits in the client's area too: packets left out stay queued.

struct ReadMode {
    bool byRange;
    bool takesOut;
};
// Indexed by the record's mode value: 0 takes the oldest out, 1 takes a serial range out, 2 and 3
// do the same but leave the packets queued. The order of the entries is therefore part of the
// request format.
constexpr ReadMode kReadModes[] = {{false, true}, {true, true}, {false, false}, {true, false}};

enum class FlushMode : std::uint32_t { UpToSerial = 1, Oldest = 2 };

// A field beyond the end of the record reads as 0, so Read may fetch the mode before it has
// checked the record's size.
template <class T>
T Field(const Bytes& record, std::size_t offset)
{
    return qor::ReadLe<T>(std::span<const std::uint8_t>(record), offset).value_or(T{});
}

template <class T>
void SetField(Bytes& record, std::size_t offset, T value)
{
    qor::WriteLe(std::span<std::uint8_t>(record), offset, value);
}

Answer Read(PacketQueue& queue, const Request& request)
{
    const std::uint32_t modeValue = Field<std::uint32_t>(request.data, kReadModeOffset);
    if (request.data.size() != kQueueRequestSize || modeValue >= std::size(kReadModes))
        return kNotThisCommand;
    const ReadMode mode = kReadModes[modeValue];
    const auto begin = Field<std::uint16_t>(request.data, kBeginOffset);
    const auto end = Field<std::uint16_t>(request.data, kEndOffset);
    const auto most = Field<std::uint16_t>(request.data, kMaxPacketsOffset);
    const bool hasBuffer = Field<std::uint64_t>(request.data, kBufferOffset) != 0;

    std::vector<std::size_t> chosen;
    std::uint16_t found = 0;
    Bytes attached;
    const std::deque<QueuedPacket>& packets = queue.Packets();
    for (std::size_t position = 0; position < packets.size(); ++position) {
        const QueuedPacket& packet = packets[position];
        if (mode.byRange && (packet.serial < begin || packet.serial > end))
            continue;
        ++found;
        const bool fits = attached.size() + packet.bytes.size() <= std::min(kAttachedLimit, request.attachRoom);
        if (chosen.size() < most && fits) {
            chosen.push_back(position);
            attached.insert(attached.end(), packet.bytes.begin(), packet.bytes.end());
        }
        if (!mode.byRange && (chosen.size() == most || !fits))
            break;
    }
    // A record without a buffer learns how many packets it would get; none leaves the queue.
    if (!hasBuffer)
        attached.clear();
    else if (mode.takesOut)
        queue.Remove(chosen);

    Bytes record = request.data;
    SetField(record, kDataBytesOffset, static_cast<std::uint16_t>(attached.size()));
    SetField(record, kCopiedOffset, static_cast<std::uint16_t>(chosen.size()));
    SetField(record, kFoundOffset, mode.byRange ? found : std::uint16_t{0});
    return {kStatusSuccess, std::move(record), {}, std::move(attached)};
}

Answer Flush(PacketQueue& queue, const Request& request)
{
    if (request.data.size() != kQueueFlushRequestSize)
        return kNotThisCommand;
    const auto mode = static_cast<FlushMode>(Field<std::uint32_t>(request.data, kFlushModeOffset));
    const std::deque<QueuedPacket>& packets = queue.Packets();
    std::uint16_t result = 0;
    if (mode == FlushMode::Oldest) {
        // Capped at what is queued, so the answer is the number really dropped: 10 asked of 3
        // queued gives 3.
        result = static_cast<std::uint16_t>(std::min<std::size_t>(packets.size(), Field<std::uint16_t>(request.data, kCountOffset)));
        queue.Drop(result);
    } else if (mode == FlushMode::UpToSerial) {
        result = queue.DropUpTo(Field<std::uint16_t>(request.data, kSerialOffset)) ? 1 : 0;
    } else {
        return kNotThisCommand;
    }
    Bytes record = request.data;
    SetField(record, kResultOffset, result);
    return {kStatusSuccess, std::move(record), {}};
}

}  // namespace

// Needs a target with its context set, as do the two functions below.
Answer QueuePackets(ObjectTree&, const Target& target, const Request& request)
{
    PacketQueue& queue = target.context->queue;
    switch (request.command) {
    case ECommand::Get:
        return Read(queue, request);
    case ECommand::Flush:
        return Flush(queue, request);
    default:
        return kNotThisCommand;
    }
}

Answer QueueSize(ObjectTree&, const Target& target, const Request& request)
{
    Bytes& size = target.context->values.at(EParameterIDRange);
    if (IsRead(request.command))
        return {kStatusSuccess, size, {}};
    // Two little-endian bytes: 0x80 0x00 asks for 128. Data of another length becomes 0 and is
    // refused together with a real 0.
    const std::uint32_t wanted = request.data.size() == 2 ? request.data[0] | request.data[1] << 8 : 0;
    if (request.command != ECommand::Set || wanted == 0 || wanted > kMaxQueueSize)
        return kNotThisCommand;
    // A queue of another size starts empty, as Wintab's does.
    size = request.data;
    // Only the packets go; the pen state with the next serial is left alone, so numbering
    // continues.
    target.context->queue.Clear();
    return {kStatusSuccess, size, {}};
}

Answer QueueBounds(ObjectTree&, const Target& target, const Request& request)
{
    if (!IsRead(request.command))
        return kNotThisCommand;
    const std::deque<QueuedPacket>& packets = target.context->queue.Packets();
    // Checked first because front and back need at least one packet.
    if (packets.empty())
        return {kStatusQueueEmpty, {}, {}};
    Bytes bounds = Le(packets.front().serial);
    Append(bounds, packets.back().serial);
    return {kStatusSuccess, std::move(bounds), {}};
}

}  // namespace qor::service::model
