// CEventPacket::Pack and CEventPacket::Unpack: the packet to and from its image in the area.
//
// The answer image comes from another process. Unpack reads every field once, checks every
// offset and length against the area before it uses them, and prepares everything that can fail
// before it changes the packet, so that a refused image leaves the packet as it was.
#include "link/packet_image.h"

#include <array>
#include <cstring>
#include <new>
#include <string_view>

#include "diag/trace.h"
#include "link/event_packet.h"
#include "link/image_bytes.h"
#include "link/queue_attachment.h"

namespace {

using namespace qor::image;
using qor::Holds;
using qor::ReadSharedLe;
using qor::WriteLe;

struct Descriptor {
    std::uint32_t kind = 0;
    std::uint32_t index = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

// Descriptor number n starts at 148 + n * 16, so number 2 occupies bytes 180 to 195. Pack has made
// sure of room for the whole table before it calls this.
void WriteDescriptor(std::span<std::uint8_t> image, std::uint32_t number, const Descriptor& descriptor)
{
    const std::uint64_t at = kDescriptorsOffset + std::uint64_t{number} * kDescriptorSize;
    WriteLe(image, at + kDescriptorKindOffset, descriptor.kind);
    WriteLe(image, at + kDescriptorIndexOffset, descriptor.index);
    WriteLe(image, at + kDescriptorBlobSizeOffset, descriptor.size);
    WriteLe(image, at + kDescriptorBlobOffset, descriptor.offset);
}

Descriptor ReadDescriptor(std::span<const std::uint8_t> image, std::uint32_t number)
{
    const std::uint64_t at = kDescriptorsOffset + std::uint64_t{number} * kDescriptorSize;
    return Descriptor{*ReadSharedLe<std::uint32_t>(image, at + kDescriptorKindOffset),
                      *ReadSharedLe<std::uint32_t>(image, at + kDescriptorIndexOffset),
                      *ReadSharedLe<std::uint32_t>(image, at + kDescriptorBlobSizeOffset),
                      *ReadSharedLe<std::uint32_t>(image, at + kDescriptorBlobOffset)};
}

bool IsPacketImage(std::span<const std::uint8_t> image)
{
    return image.size() >= kHeaderSize && std::memcmp(image.data(), kMagic, sizeof kMagic) == 0 &&
           ReadSharedLe<std::uint32_t>(image, kFormatOffset) == kFormat;
}

// The blob a descriptor names, when all of it lies in the image.
std::optional<std::span<const std::uint8_t>> BlobOf(std::span<const std::uint8_t> image,
                                                    const Descriptor& descriptor)
{
    if (!Holds(image.size(), descriptor.offset, descriptor.size))
        return std::nullopt;
    return image.subspan(descriptor.offset, descriptor.size);
}

}  // namespace

// Works in two passes, because blob offsets are known only once the number of descriptors is: the
// first writes the key records and collects descriptors, the second places the blobs and writes
// each descriptor with its offset. A false result can leave the area partly written, so the caller
// must not send it.
bool CEventPacket::Pack(void* area, std::uint32_t areaSize, AttachRoutine attach) const
{
    if (area == nullptr || areaSize < kHeaderSize)
        return false;
    const std::span<std::uint8_t> image(static_cast<std::uint8_t*>(area), areaSize);
    std::memcpy(image.data() + kMagicOffset, kMagic, sizeof kMagic);
    WriteLe(image, kFormatOffset, kFormat);
    WriteLe(image, kImageSizeOffset, areaSize);
    WriteLe(image, kStatusOffset, Status);
    WriteLe(image, kCommandOffset, static_cast<std::uint32_t>(Command));
    WriteLe(image, kFlagWordOffset, FlagWord);
    WriteLe(image, kSpareWordOffset, SpareWord);
    // Clears what an earlier exchange left in the area. A record with identifier 0 ends the chain
    // for the reader, so unused records must be zero.
    std::memset(image.data() + kKeyRecordsOffset, 0, kKeySlots * kKeyRecordSize);

    // One descriptor per text key at most, then the data's and the attached block's.
    std::array<Descriptor, kKeySlots + 2> descriptors{};
    std::uint32_t count = 0;
    const auto roomForDescriptor = [&] {
        return Holds(areaSize, kDescriptorsOffset, (std::uint64_t{count} + 1) * kDescriptorSize);
    };

    const std::size_t chainLength = ChainLength();
    for (std::size_t i = 0; i < chainLength; ++i) {
        const OBJECT_KEY& key = Keys[i];
        const std::uint64_t record = kKeyRecordsOffset + i * kKeyRecordSize;
        WriteLe(image, record + kKeyModeOffset, static_cast<std::uint32_t>(key.AddressingMode));
        WriteLe(image, record + kKeyIdentifierOffset, static_cast<std::uint16_t>(key.Identifier));
        auto value = static_cast<std::uint32_t>(key.Value);
        if (key.AddressingMode == qor::kAddressByText) {
            // The terminator travels too, because Unpack looks for it: "abc" counts 4 bytes. The
            // comparison with the area size comes before the size is narrowed to 32 bits.
            const std::size_t textSize = std::strlen(key.Text()) + 1;
            if (!roomForDescriptor() || textSize > areaSize)
                return false;
            descriptors[count++] = {kBlobKeyText, static_cast<std::uint32_t>(i),
                                    static_cast<std::uint32_t>(textSize), 0};
            value = 0;
        }
        WriteLe(image, record + kKeyValueOffset, value);
    }
    if (Buffer != nullptr) {
        if (!roomForDescriptor())
            return false;
        descriptors[count++] = {kBlobData, 0, DataSize, 0};
        // The attach routine reads the block's length and address from the data, so this applies
        // only with a Buffer. The size stays 0 until the routine reports it in the second pass.
        if (Command == ECommand::Get && LastKey().Identifier == EParameterIDQueue && attach != nullptr) {
            if (!roomForDescriptor())
                return false;
            descriptors[count++] = {kBlobAttached, 0, 0, 0};
        }
    }

    // The blobs, in descriptor order, right after the descriptors.
    std::uint64_t position = kDescriptorsOffset + std::uint64_t{count} * kDescriptorSize;
    std::uint32_t textTotal = 0;
    // With the text "abc", a 40-byte record and an attached block there are three descriptors, so
    // the blobs start at 148 + 48 = 196: the text at 196, the record at 200, the attached block at
    // 240.
    for (std::uint32_t n = 0; n < count; ++n) {
        Descriptor& descriptor = descriptors[n];
        descriptor.offset = static_cast<std::uint32_t>(position);
        if (descriptor.kind == kBlobAttached) {
            // position cannot lie beyond the area here, as subspan requires: the data blob before
            // this one passed its own check. An empty result fails the whole Pack, while length 0
            // keeps an empty attached blob.
            const std::optional<std::uint32_t> length =
                attach({Buffer, DataSize}, image.subspan(static_cast<std::size_t>(position)));
            if (!length)
                return false;
            descriptor.size = *length;
        } else {
            if (!Holds(areaSize, position, descriptor.size))
                return false;
            std::uint8_t* at = image.data() + position;
            if (descriptor.kind == kBlobKeyText) {
                std::memcpy(at, Keys[descriptor.index].Text(), descriptor.size);
                textTotal += descriptor.size;
            } else if (Buffer != at && descriptor.size != 0) {
                // Buffer may itself point into the area: data already in place is left alone, and
                // overlapping ranges need memmove.
                std::memmove(at, Buffer, descriptor.size);
            }
        }
        position += descriptor.size;
        WriteDescriptor(image, n, descriptor);
    }
    WriteLe(image, kDataSizeOffset, Buffer != nullptr ? DataSize : 0u);
    WriteLe(image, kDescriptorCountOffset, count);
    WriteLe(image, kTextTotalOffset, textTotal);
    // Matters for the length the attach routine reported; the other blobs were checked before they
    // were copied.
    return position <= areaSize;
}

std::uint16_t CEventPacket::Unpack(const void* area, std::uint32_t areaSize,
                                   const QueueDestination* attachReturn)
{
    if (area == nullptr) {
        TRACE_DEBUG("CEventPacket::Unpack: no answer image\r\n");
        return qor::kStatusRequestFailed;
    }
    try {
        return UnpackImage({static_cast<const std::uint8_t*>(area), areaSize}, attachReturn);
    } catch (const std::bad_alloc&) {
        TRACE_DEBUG("CEventPacket::Unpack: no memory for the answer\r\n");
        return qor::kStatusRequestFailed;
    }
}

std::uint16_t CEventPacket::UnpackImage(std::span<const std::uint8_t> image,
                                        const QueueDestination* attachReturn)
{
    if (!IsPacketImage(image)) {
        TRACE_DEBUG("CEventPacket::Unpack: not a packet image\r\n");
        return qor::kStatusRequestFailed;
    }
    const std::uint32_t dataSize = *ReadSharedLe<std::uint32_t>(image, kDataSizeOffset);
    if (dataSize > image.size()) {
        TRACE_DEBUG("CEventPacket::Unpack: data size %u larger than the area\r\n",
                    static_cast<unsigned>(dataSize));
        return qor::kStatusRequestFailed;
    }

    struct KeyRecord {
        std::int32_t mode;
        std::int32_t identifier;
        std::uint32_t value;
    };
    std::array<KeyRecord, kKeySlots> records{};
    std::size_t keyCount = 0;
    for (; keyCount < kKeySlots; ++keyCount) {
        const std::uint64_t record = kKeyRecordsOffset + keyCount * kKeyRecordSize;
        records[keyCount] = {static_cast<std::int32_t>(*ReadSharedLe<std::uint32_t>(image, record + kKeyModeOffset)),
                             *ReadSharedLe<std::uint16_t>(image, record + kKeyIdentifierOffset),
                             *ReadSharedLe<std::uint32_t>(image, record + kKeyValueOffset)};
        if (records[keyCount].identifier == 0)
            break;
    }
    if (keyCount > kMaxKeys) {
        TRACE_DEBUG("CEventPacket::Unpack: more than nine keys\r\n");
        return qor::kStatusKeyChainFull;
    }

    // The first descriptor of each kind (for texts: of each key) counts.
    const std::uint32_t descriptorCount = *ReadSharedLe<std::uint32_t>(image, kDescriptorCountOffset);
    if (!Holds(image.size(), kDescriptorsOffset, std::uint64_t{descriptorCount} * kDescriptorSize)) {
        TRACE_DEBUG("CEventPacket::Unpack: %u descriptors do not fit the area\r\n",
                    static_cast<unsigned>(descriptorCount));
        return qor::kStatusRequestFailed;
    }
    std::array<std::optional<Descriptor>, kKeySlots> texts;
    std::optional<Descriptor> data;
    std::optional<Descriptor> attached;
    for (std::uint32_t n = 0; n < descriptorCount; ++n) {
        const Descriptor descriptor = ReadDescriptor(image, n);
        if (descriptor.kind == kBlobKeyText && descriptor.index < keyCount && !texts[descriptor.index])
            texts[descriptor.index] = descriptor;
        else if (descriptor.kind == kBlobData && descriptor.index == 0 && !data)
            data = descriptor;
        else if (descriptor.kind == kBlobAttached && descriptor.index == 0 && !attached)
            attached = descriptor;
    }

    // Everything that can fail, before the packet changes: the keys with their own texts, ...
    std::array<OBJECT_KEY, kKeySlots> keys;
    for (std::size_t i = 0; i < keyCount; ++i) {
        const KeyRecord& record = records[i];
        if (record.mode != qor::kAddressByText) {
            keys[i].Set(record.mode, record.identifier, record.value);
            continue;
        }
        const std::optional<std::span<const std::uint8_t>> blob =
            texts[i] ? BlobOf(image, *texts[i]) : std::nullopt;
        const void* end = blob ? std::memchr(blob->data(), 0, blob->size()) : nullptr;
        if (end == nullptr) {
            TRACE_DEBUG("CEventPacket::Unpack: no terminated text for key %u\r\n", static_cast<unsigned>(i));
            return qor::kStatusRequestFailed;
        }
        const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - blob->data());
        keys[i].SetText(record.identifier, {reinterpret_cast<const char*>(blob->data()), length});
    }
    // ... the data block and the attached block inside the area, ...
    const std::uint8_t* dataBlob = nullptr;
    if (data) {
        if (!BlobOf(image, *data) || !Holds(image.size(), data->offset, dataSize)) {
            TRACE_DEBUG("CEventPacket::Unpack: data block outside the area\r\n");
            return qor::kStatusRequestFailed;
        }
        dataBlob = image.data() + data->offset;
    }
    std::span<const std::uint8_t> attachedBlob;
    if (attached && attachReturn != nullptr) {
        const auto blob = BlobOf(image, *attached);
        if (!blob) {
            TRACE_DEBUG("CEventPacket::Unpack: attached block outside the area\r\n");
            return qor::kStatusRequestFailed;
        }
        attachedBlob = *blob;
    }
    // ... and the data in place, which allocates only before it changes anything.
    if (data)
        AssignData(dataSize, dataBlob);

    for (std::size_t i = 0; i < kKeySlots; ++i)
        Keys[i] = std::move(keys[i]);
    CurrentKey = Keys.data();
    Command = static_cast<ECommand>(*ReadSharedLe<std::uint32_t>(image, kCommandOffset));
    FlagWord = *ReadSharedLe<std::uint32_t>(image, kFlagWordOffset);
    SpareWord = *ReadSharedLe<std::uint32_t>(image, kSpareWordOffset);
    if (!data)
        DataSize = 0;
    // Also without an attached block: then nothing arrived, whatever the record claims.
    if (attachReturn != nullptr)
        QueueAttachReturn(*attachReturn, {Buffer, Buffer != nullptr ? DataSize : 0u}, attachedBlob);
    Status = *ReadSharedLe<std::uint16_t>(image, kStatusOffset);
    IsValid();
    return qor::kStatusSuccess;
}
