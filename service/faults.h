// Wrong behaviour on purpose: the switches a test turns on to see how the library copes with a
// service that answers late, wrongly or not at all, or refuses to connect.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "link/answer_records.h"
#include "service/request.h"

namespace qor::service {

enum class FaultKind {
    // Requests.
    NoAnswer,      // the answer is written, answer-ready is never set
    LateAnswer,    // answer-ready is set after `delayMs`
    WrongSize,     // the answer's data cut or padded with zeros to `size` bytes
    ErrorStatus,   // the answer carries `status`
    CorruptImage,  // the area holds garbage instead of an answer image
    OtherVersion,  // the version request is answered with `version`
    // The answer's data, whatever its parameter.
    ShortData,    // the last `amount` bytes are left off (all of them when there are fewer)
    LongData,     // `amount` bytes of garbage follow the real ones
    GarbageData,  // every byte is garbage, the size stays; `amount` seeds the garbage
    // The answer image, packed soundly and then spoilt in one field.
    BlobOffset,       // every descriptor places its blob at offset `amount`
    BlobSize,         // every descriptor gives its blob `amount` bytes
    DescriptorCount,  // the header counts `amount` descriptors
    KeyCount,         // `amount` key records carry an identifier (the chain's own, then filler)
    ImageSize,        // the image-size field says `amount`
    // Queue reads (EParameterIDQueue, Get) that found packets.
    ExtraPackets,  // `amount` packets more are attached than were asked for, and counted
    PacketCount,   // the record claims `amount` packets copied, found and attached
    // Connects.
    RefuseReady,      // the ready event is never set
    IncompleteBlock,  // the block is filled without its data-area size
};

struct FaultName {
    FaultKind kind;
    std::string_view name;
};

// The names of the command channel and of the log.
inline constexpr FaultName kFaultNames[] = {
    {FaultKind::NoAnswer, "no-answer"},     {FaultKind::LateAnswer, "late"},
    {FaultKind::WrongSize, "size"},         {FaultKind::ErrorStatus, "status"},
    {FaultKind::CorruptImage, "corrupt"},   {FaultKind::OtherVersion, "version"},
    {FaultKind::RefuseReady, "refuse-ready"}, {FaultKind::IncompleteBlock, "incomplete-block"},
    {FaultKind::ShortData, "short"},        {FaultKind::LongData, "long"},
    {FaultKind::GarbageData, "garbage"},    {FaultKind::BlobOffset, "blob-offset"},
    {FaultKind::BlobSize, "blob-size"},     {FaultKind::DescriptorCount, "descriptors"},
    {FaultKind::KeyCount, "keys"},          {FaultKind::ImageSize, "image-size"},
    {FaultKind::ExtraPackets, "extra-packets"}, {FaultKind::PacketCount, "packet-count"},
};

constexpr bool IsConnectFault(FaultKind kind)
{
    return kind == FaultKind::RefuseReady || kind == FaultKind::IncompleteBlock;
}

struct Fault {
    FaultKind kind = FaultKind::NoAnswer;
    std::uint32_t delayMs = 0;
    std::uint32_t size = 0;
    std::uint16_t status = 0;
    VersionRecord version{};
    std::uint32_t amount = 0;  // the value of the data, image and queue faults
    std::int32_t parameter = 0;  // only requests whose last key is this parameter; 0: any
    std::uint32_t count = 0;     // the next `count` requests (or connects) it applies to; 0: until cleared

    static Fault NoAnswer() { return {FaultKind::NoAnswer}; }
    static Fault Late(std::uint32_t delayMs) { return {FaultKind::LateAnswer, delayMs}; }
    static Fault WrongSize(std::uint32_t size) { return {FaultKind::WrongSize, 0, size}; }
    static Fault Status(std::uint16_t status) { return {FaultKind::ErrorStatus, 0, 0, status}; }
    static Fault Corrupt() { return {FaultKind::CorruptImage}; }
    static Fault Version(VersionRecord version) { return {FaultKind::OtherVersion, 0, 0, 0, version}; }
    static Fault RefuseReady() { return {FaultKind::RefuseReady}; }
    static Fault IncompleteBlock() { return {FaultKind::IncompleteBlock}; }
    // ShortData to PacketCount.
    static Fault Spoil(FaultKind kind, std::uint32_t amount) { return {kind, 0, 0, 0, {}, amount}; }

    Fault& ForParameter(std::int32_t id) { parameter = id; return *this; }
    Fault& Times(std::uint32_t n) { count = n; return *this; }
};

// Shared by every channel; the first switch that matches a request is used up by it.
class FaultSwitches {
public:
    void Add(const Fault& fault);
    void Clear();

    std::optional<Fault> TakeForRequest(const Request& request);
    std::optional<Fault> TakeForConnect();

private:
    template <class Matches>
    std::optional<Fault> Take(Matches matches);

    std::mutex m_lock;
    std::vector<Fault> m_faults;
};

// The faults that change the answer itself; the others change how it is delivered.
void ApplyToAnswer(const Fault& fault, const Request& request, Answer& answer);

// The faults that spoil the answer image once it is packed at the start of the area.
void ApplyToImage(const Fault& fault, std::span<std::uint8_t> area);

}  // namespace qor::service
