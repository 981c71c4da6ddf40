/*
 * Keeps the list of switched-on faults and carries out those that alter an answer.
 * ExchangeLoop::Serve takes at most one fault for a request through TakeForRequest, gives it to
 * ApplyToAnswer while the answer is still separate records, and to ApplyToImage once the image
 * lies in the shared area. Each of the two passes over the kinds it does not handle, so the caller
 * can offer the same fault to both. Withholding or delaying the answer signal is left to the
 * caller. A lock guards the list.
 */
#include "service/faults.h"

#include <algorithm>

#include "link/image_bytes.h"
#include "link/packet_image.h"
#include "link/queue_attachment.h"
#include "service/answer_image.h"

namespace qor::service {
namespace {

// QueueRequest's counts, beside its attached length.
constexpr std::size_t kCopiedOffset = 16;
constexpr std::size_t kFoundOffset = 18;

// The same garbage for the same seed, so that a failing case can be run again.
std::vector<std::uint8_t> Garbage(std::size_t length, std::uint32_t seed)
{
    // Spread the seed over the state first: neighbouring seeds would otherwise begin alike.
    std::uint32_t state = (seed ^ 0x5BD1E995u) * 0x9E3779B9u;
    // A zero state would stay zero through all three shifts and give nothing but zero bytes. The
    // multiplier is odd, so the product is zero for just one seed, the one equal to the xor
    // constant.
    state = state != 0 ? state : 0x9E3779B9u;
    std::vector<std::uint8_t> bytes(length);
    for (std::uint8_t& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

bool IsQueueRead(const Request& request)
{
    return request.command == ECommand::Get && request.Parameter() == EParameterIDQueue;
}

// A record too short to hold the field reads as 0, which SpoilQueueRead takes as a read that found
// no packets.
std::uint16_t RecordField(const std::vector<std::uint8_t>& record, std::size_t offset)
{
    return ReadLe<std::uint16_t>(std::span<const std::uint8_t>(record), offset).value_or(0);
}

// Caps the value at the field's 16 bits instead of letting it wrap: 70000 is stored as 65535, not
// as 4464.
void SetRecordField(std::vector<std::uint8_t>& record, std::size_t offset, std::uint32_t value)
{
    WriteLe(std::span<std::uint8_t>(record), offset, static_cast<std::uint16_t>(std::min<std::uint32_t>(value, UINT16_MAX)));
}

// The queue faults need packets to copy and to measure: a read that found none is left alone.
void SpoilQueueRead(const Fault& fault, const Request& request, Answer& answer)
{
    const std::uint16_t copied = RecordField(answer.data, kCopiedOffset);
    if (!IsQueueRead(request) || copied == 0 || answer.attached.empty())
        return;
    // The packet size is not passed in, so it is worked out from the answer: 60 attached bytes for
    // 3 packets make 20. It comes out as zero when there are fewer bytes than packets, and the
    // check below then keeps it from being used as a divisor.
    const std::size_t packetSize = answer.attached.size() / copied;
    if (packetSize == 0)
        return;
    if (fault.kind == FaultKind::ExtraPackets) {
        // As many more as the client's area and the 16-bit length take beside the real ones.
        const std::size_t limit = std::min<std::size_t>(request.attachRoom, UINT16_MAX);
        const std::size_t room = limit > answer.attached.size() ? limit - answer.attached.size() : 0;
        // With 3 packets of 20 bytes, an attachRoom of 100 and an amount of 5, the room is 40 and
        // only 2 packets are added. The record then says 5 copied and 100 bytes attached.
        const std::size_t extra = std::min<std::size_t>(fault.amount, room / packetSize);
        // Inserting into the vector from its own elements would read through iterators that the
        // growth invalidates, hence the separate copy. The packets are repeated in turn, starting
        // again at the first when `extra` exceeds `copied`.
        const std::vector<std::uint8_t> real = answer.attached;
        for (std::size_t n = 0; n < extra; ++n)
            answer.attached.insert(answer.attached.end(), real.begin() + (n % copied) * packetSize,
                                   real.begin() + (n % copied + 1) * packetSize);
        SetRecordField(answer.data, kCopiedOffset, copied + extra);
        SetRecordField(answer.data, kFoundOffset, RecordField(answer.data, kFoundOffset) + extra);
        SetRecordField(answer.data, kQueueDataBytesOffset, static_cast<std::uint32_t>(answer.attached.size()));
    } else {
        // Only the record changes here; the attached bytes stay as they were, so its claim and the
        // real data disagree.
        SetRecordField(answer.data, kCopiedOffset, fault.amount);
        SetRecordField(answer.data, kFoundOffset, fault.amount);
        SetRecordField(answer.data, kQueueDataBytesOffset,
                       static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{fault.amount} * packetSize, UINT16_MAX)));
    }
}

// `field` is the byte offset inside a descriptor. The count is read from the image itself, and
// zero or an unreadable count changes nothing.
void SetDescriptorFields(std::span<std::uint8_t> area, std::uint32_t field, std::uint32_t value)
{
    const std::uint32_t count = ReadLe<std::uint32_t>(area, image::kDescriptorCountOffset).value_or(0);
    for (std::uint32_t n = 0; n < count; ++n)
        WriteLe(area, image::kDescriptorsOffset + std::uint64_t{n} * image::kDescriptorSize + field, value);
}

// Key records up to `count` get an identifier (those past the chain a filler key on the system
// object), the rest none.
void SetKeyCount(std::span<std::uint8_t> area, std::uint32_t count)
{
    constexpr std::uint32_t kSlots = 11;
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        const std::uint64_t record = image::kKeyRecordsOffset + std::uint64_t{i} * image::kKeyRecordSize;
        const std::uint64_t identifier = record + image::kKeyIdentifierOffset;
        // With 2 records in the chain and a count of 3, the first two stay, the third becomes a
        // filler and the other eight are zeroed. A count above kSlots fills every slot and goes no
        // further.
        if (i >= count) {
            std::fill_n(area.begin() + static_cast<std::ptrdiff_t>(record), image::kKeyRecordSize, std::uint8_t{0});
        } else if (ReadLe<std::uint16_t>(area, identifier).value_or(0) == 0) {
            WriteLe(area, record + image::kKeyModeOffset, std::uint32_t{0});
            WriteLe(area, identifier, static_cast<std::uint16_t>(EObjectIDSystem));
            WriteLe(area, record + image::kKeyValueOffset, std::uint32_t{0});
        }
    }
}

}  // namespace

void FaultSwitches::Add(const Fault& fault)
{
    const std::scoped_lock guard(m_lock);
    m_faults.push_back(fault);
}

void FaultSwitches::Clear()
{
    const std::scoped_lock guard(m_lock);
    m_faults.clear();
}

// Hands out the earliest added fault that matches. Search, countdown and removal happen under one
// lock, so two channels cannot both use up the last turn of a counted fault.
template <class Matches>
std::optional<Fault> FaultSwitches::Take(Matches matches)
{
    const std::scoped_lock guard(m_lock);
    for (auto fault = m_faults.begin(); fault != m_faults.end(); ++fault) {
        if (!matches(*fault))
            continue;
        const Fault taken = *fault;
        // The copy is made first because the erase ends the element's life. A count of 2 serves
        // two takes and is removed on the second; a count of 0 never reaches the decrement and
        // stays until Clear.
        if (fault->count != 0 && --fault->count == 0)
            m_faults.erase(fault);
        return taken;
    }
    return std::nullopt;
}

std::optional<Fault> FaultSwitches::TakeForRequest(const Request& request)
{
    return Take([&](const Fault& fault) {
        // A fault that is passed over here keeps its count, so a version fault with a count of 1
        // waits through other requests until the version request comes.
        if (IsConnectFault(fault.kind) || (fault.kind == FaultKind::OtherVersion && !IsVersionRequest(request)))
            return false;
        return fault.parameter == 0 || fault.parameter == request.Parameter();
    });
}

std::optional<Fault> FaultSwitches::TakeForConnect()
{
    return Take([](const Fault& fault) { return IsConnectFault(fault.kind); });
}

void ApplyToAnswer(const Fault& fault, const Request& request, Answer& answer)
{
    switch (fault.kind) {
    case FaultKind::WrongSize:
        answer.data.resize(fault.size, 0);
        break;
    case FaultKind::ErrorStatus:
        answer.status = fault.status;
        break;
    case FaultKind::OtherVersion:
        if (IsVersionRequest(request))
            answer.data = VersionBytes(fault.version);
        break;
    case FaultKind::ShortData:
        // The subtraction is capped so that it cannot wrap: 10 bytes less 4 leave 6, and 10 less
        // 50 leave none.
        answer.data.resize(answer.data.size() - std::min<std::size_t>(fault.amount, answer.data.size()));
        break;
    case FaultKind::LongData: {
        // The amount serves as both length and seed, so the same switch appends the same tail each
        // time.
        const std::vector<std::uint8_t> tail = Garbage(fault.amount, fault.amount);
        answer.data.insert(answer.data.end(), tail.begin(), tail.end());
        break;
    }
    case FaultKind::GarbageData:
        answer.data = Garbage(answer.data.size(), fault.amount);
        break;
    case FaultKind::ExtraPackets:
    case FaultKind::PacketCount:
        SpoilQueueRead(fault, request, answer);
        break;
    default:
        break;
    }
}

// Must run after the image is packed, which would otherwise overwrite the spoilt field, and before
// answer-ready is set, so that the client does not see the image unspoilt first.
void ApplyToImage(const Fault& fault, std::span<std::uint8_t> area)
{
    switch (fault.kind) {
    case FaultKind::BlobOffset:
        SetDescriptorFields(area, image::kDescriptorBlobOffset, fault.amount);
        break;
    case FaultKind::BlobSize:
        SetDescriptorFields(area, image::kDescriptorBlobSizeOffset, fault.amount);
        break;
    case FaultKind::DescriptorCount:
        // Only the number in the header changes; no descriptor is added or removed to match it.
        WriteLe(area, image::kDescriptorCountOffset, fault.amount);
        break;
    case FaultKind::KeyCount:
        SetKeyCount(area, fault.amount);
        break;
    case FaultKind::ImageSize:
        WriteLe(area, image::kImageSizeOffset, fault.amount);
        break;
    case FaultKind::CorruptImage:
        WriteGarbage(area);
        break;
    default:
        break;
    }
}

}  // namespace qor::service
