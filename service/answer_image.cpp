/*
 * Serves a request inside the client's data area: the image is unpacked and checked, the callback
 * answers it, and the packed answer overwrites it in the same bytes. Success, refusal and
 * exception all end in WriteAnswer, which tries smaller and smaller images until one is left to
 * send and then fills in the length. A queue read's packets are not part of the packet object;
 * they join the image while it is being packed.
 */
#include "service/answer_image.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

#include "link/event_packet.h"
#include "link/image_bytes.h"
#include "link/packet_image.h"
#include "service/service_status.h"

namespace qor::service {
namespace {

// The end of the last blob, or of the descriptors when there is none; the image was just packed
// here, so its fields are sound.
std::uint32_t PackedLength(std::span<const std::uint8_t> image)
{
    using namespace qor::image;
    const std::uint32_t count = ReadLe<std::uint32_t>(image, kDescriptorCountOffset).value_or(0);
    // The sums are 64-bit, so count times size and offset plus size cannot wrap before the result
    // is cut to the area's size.
    std::uint64_t end = kDescriptorsOffset + std::uint64_t{count} * kDescriptorSize;
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::uint64_t at = kDescriptorsOffset + std::uint64_t{n} * kDescriptorSize;
        const std::uint64_t offset = ReadLe<std::uint32_t>(image, at + kDescriptorBlobOffset).value_or(0);
        const std::uint64_t size = ReadLe<std::uint32_t>(image, at + kDescriptorBlobSizeOffset).value_or(0);
        // The furthest end counts, in whatever order the blobs lie: blobs ending at 120 and 96
        // give 120.
        end = std::max(end, offset + size);
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(end, image.size()));
}

// Pack's attach routine carries no context of its own: the packets of the answer this thread is
// packing wait here for the length of one Pack.
thread_local std::span<const std::uint8_t> tAttached;

// Copies the packets whole or not at all, and answers how many bytes it wrote.
std::optional<std::uint32_t> AttachPackets(std::span<const std::uint8_t>, std::span<std::uint8_t> room)
{
    if (tAttached.size() > room.size())
        return std::nullopt;
    // An empty span may hold a null pointer, which memcpy must not be given even for 0 bytes.
    if (!tAttached.empty())
        std::memcpy(room.data(), tAttached.data(), tAttached.size());
    return static_cast<std::uint32_t>(tAttached.size());
}

// Empties the span even when Pack throws, so that the thread keeps no view of packets whose
// storage may be gone. Scopes must not be nested: the inner one's end would empty the outer one's
// span too.
class AttachedScope {
public:
    explicit AttachedScope(std::span<const std::uint8_t> attached) { tAttached = attached; }
    ~AttachedScope() { tAttached = {}; }
    AttachedScope(const AttachedScope&) = delete;
    AttachedScope& operator=(const AttachedScope&) = delete;
};

bool PackWithAttached(std::span<std::uint8_t> area, CEventPacket& answer, std::span<const std::uint8_t> attached)
{
    const AttachedScope scope(attached);
    return answer.Pack(area.data(), static_cast<std::uint32_t>(area.size()), attached.empty() ? nullptr : AttachPackets);
}

}  // namespace

std::uint16_t WriteAnswer(std::span<std::uint8_t> area, CEventPacket& answer, std::span<const std::uint8_t> attached)
{
    const auto size = static_cast<std::uint32_t>(area.size());
    if (!PackWithAttached(area, answer, attached)) {
        // Changes the caller's packet: after this it has no data and carries the new status. The
        // second try also leaves out the packets.
        answer.SetData(0, nullptr);
        answer.Status = kStatusAnswerTooLarge;
        if (!answer.Pack(area.data(), size, nullptr)) {
            // Even the chain's texts do not fit: the status alone.
            CEventPacket bare;
            bare.Status = kStatusAnswerTooLarge;
            bare.Pack(area.data(), size, nullptr);
        }
    }
    // Has to follow the last Pack, because the length is worked out from the descriptors that Pack
    // wrote.
    WriteLe(area, qor::image::kImageSizeOffset, PackedLength(area));
    // Holds for the bare image as well, since `answer` was given the same status before it.
    return answer.Status;
}

std::uint32_t AttachRoom(std::size_t areaSize, const Request& request)
{
    using namespace qor::image;
    std::uint64_t used = kDescriptorsOffset + 2 * kDescriptorSize + request.data.size();  // data, attached block
    for (const Key& key : request.chain) {
        // A text key takes a descriptor, its bytes and one closing byte: a text of 5 bytes adds 6
        // to the descriptor's size.
        if (key.mode == kAddressByText)
            used += kDescriptorSize + key.text.size() + 1;
    }
    // The comparison comes first because the unsigned subtraction would wrap to a huge room when
    // the fixed parts alone fill the area.
    return used >= areaSize ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(areaSize - used, UINT32_MAX));
}

ServedImage ServeImage(std::span<std::uint8_t> area, std::uint32_t client,
                       const std::function<Answer(const Request&)>& answer)
{
    ServedImage served;
    served.request.client = client;
    try {
        CEventPacket packet;
        std::uint16_t refusal = packet.Unpack(area.data(), static_cast<std::uint32_t>(area.size()));
        if (refusal == kStatusSuccess)
            refusal = packet.IsValid();
        if (refusal != kStatusSuccess) {
            served.refused = true;
            CEventPacket refused;
            refused.Status = refusal;
            served.status = WriteAnswer(area, refused);
            return served;
        }
        served.request = RequestFromPacket(client, packet);
        // Must be set before the callback runs, which learns from it how many bytes of packets can
        // go back.
        served.request.attachRoom = AttachRoom(area.size(), served.request);
        const Answer answered = answer(served.request);
        // The answer goes into the request's own packet, and `answered` must outlive the
        // WriteAnswer below, which reads its attached packets.
        PutAnswer(packet, answered);
        served.status = WriteAnswer(area, packet, answered.attached);
    } catch (const std::exception&) {
        // `refused` stays false here, and `served.request` holds the whole request if it had been
        // taken apart before the exception.
        CEventPacket failed;
        failed.Status = kStatusServiceError;
        served.status = WriteAnswer(area, failed);
    }
    return served;
}

void WriteGarbage(std::span<std::uint8_t> area)
{
    // Only the header's length is overwritten, or less in a smaller area. The bytes run A5, A4,
    // A7, A6 and so on.
    const std::size_t length = std::min<std::size_t>(area.size(), qor::image::kHeaderSize);
    for (std::size_t i = 0; i < length; ++i)
        area[i] = static_cast<std::uint8_t>(0xA5 ^ i);
}

}  // namespace qor::service
