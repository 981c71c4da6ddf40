// One request to the tablet service, and on return its answer: a command, a chain of object keys
// that addresses a service object, a status word and an optional block of data.
//
// The layout is an interface of its own: OrvEvent receives a packet built by the caller's code,
// in the 32-bit layout asserted below. A packet lives on its user's stack for one exchange.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "link/answer_records.h"
#include "link/object_key.h"
#include "link/vocabulary.h"

struct QueueDestination;

// Puts a request's attached block into the image: copies it into `room` and answers its length,
// or nothing when it does not fit. `requestData` is the packet's data.
using AttachRoutine = std::optional<std::uint32_t> (*)(std::span<const std::uint8_t> requestData,
                                                      std::span<std::uint8_t> room);

class CEventPacket {
public:
    static constexpr std::size_t kKeySlots = 11;
    static constexpr std::size_t kMaxKeys = 9;  // the tenth slot stays a sentinel
    static constexpr std::uint16_t kFormatTag = 0x0100;

    CEventPacket();
    // Over the caller's buffer of `bufferSize` bytes, which the packet does not own. No data yet.
    CEventPacket(std::uint32_t bufferSize, void* buffer);
    ~CEventPacket();
    CEventPacket(const CEventPacket&) = delete;
    CEventPacket& operator=(const CEventPacket&) = delete;

    // The whole request from its parts (OrvEventEx): copies up to eleven keys of `chain`, up to
    // its first key without an identifier, then gives the packet the data.
    void Initialise(ECommand command, const OBJECT_KEY* chain, std::uint32_t dataSize,
                    const void* data, std::uint32_t flagWord);

    // Fills the first free slot of the first nine. A full chain sets status 0x100 and throws
    // COrvException. The current key does not move.
    CEventPacket& AddKey(std::int32_t identifier, std::uintptr_t value, std::int32_t addressingMode,
                         bool lastKey);
    CEventPacket& AddKey(std::int32_t identifier, std::uintptr_t value, std::int32_t addressingMode);
    CEventPacket& AddKey(std::int32_t identifier, const std::string& text, bool lastKey = false);
    CEventPacket& AddKey(std::int32_t identifier, const char* text, bool lastKey = false);

    // Gives the packet `size` bytes of data: into its buffer when they fit, else into a buffer of
    // its own. No data (null or 0) drops the buffer.
    void SetData(std::uint32_t size, const void* data);

    void NextKey();
    OBJECT_KEY& LastKey();
    const OBJECT_KEY& LastKey() const;

    // Writes the request image at the start of the area; false when it does not fit. The packet
    // does not change.
    bool Pack(void* area, std::uint32_t areaSize, AttachRoutine attach) const;
    // Takes the answer image apart into this packet: 0, or 0xFFFF (0x100 for more than nine keys)
    // for an image that is not a sound packet image, which leaves the packet as it was. With a
    // destination, the answer's attached packets are copied there (see QueueAttachReturn).
    std::uint16_t Unpack(const void* area, std::uint32_t areaSize,
                         const QueueDestination* attachReturn = nullptr);

    // 0, or the status value of the first check that fails (with its trace line).
    std::uint16_t IsValid() const;
    static std::uint16_t IsObjectKeyValid(const OBJECT_KEY* chain);

    // The answer's data into the caller's buffer of *size bytes, if it fits; *size becomes the
    // data size.
    void UnPackData(std::uint32_t* size, void* destination);
    VersionRecord UnPackData(const VersionRecord& defaultValue);
    SettingsMapReference UnPackData(const SettingsMapReference& defaultValue);

    std::uint16_t Status = 0;
    std::uint16_t FormatTag = kFormatTag;
    char PacketID[2];
    ECommand Command = ECommand{0};
    OBJECT_KEY* CurrentKey = nullptr;  // one of Keys
    std::array<OBJECT_KEY, kKeySlots> Keys;
    std::uint32_t BufferCapacity = 0;
    std::uint32_t DataSize = 0;  // never more than BufferCapacity
    std::uint8_t* Buffer = nullptr;
    bool OwnsBuffer = false;
    std::uint32_t FlagWord = 0;   // carried both ways, never read here
    std::uint32_t SpareWord = 0;  // carried both ways, never read here

private:
    void AssignData(std::uint32_t size, const void* data);
    void FreeOwnedBuffer();
    std::size_t ChainLength() const;
    const std::uint8_t* FixedSizeData(std::uint32_t size);
    std::uint16_t UnpackImage(std::span<const std::uint8_t> image, const QueueDestination* attachReturn);
};

#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(CEventPacket) == 304);
static_assert(offsetof(CEventPacket, Status) == 0);
static_assert(offsetof(CEventPacket, FormatTag) == 2);
static_assert(offsetof(CEventPacket, PacketID) == 4);
static_assert(offsetof(CEventPacket, Command) == 8);
static_assert(offsetof(CEventPacket, CurrentKey) == 12);
static_assert(offsetof(CEventPacket, Keys) == 16);
static_assert(offsetof(CEventPacket, BufferCapacity) == 280);
static_assert(offsetof(CEventPacket, DataSize) == 284);
static_assert(offsetof(CEventPacket, Buffer) == 288);
static_assert(offsetof(CEventPacket, OwnsBuffer) == 292);
static_assert(offsetof(CEventPacket, FlagWord) == 296);
static_assert(offsetof(CEventPacket, SpareWord) == 300);
#endif

// Remembers a packet's current key and puts it back (and revalidates the packet) at the end of
// the scope, so that code can walk the chain and leave the packet as it found it.
class StObjectKeyPlaceKeeper {
public:
    explicit StObjectKeyPlaceKeeper(CEventPacket& packet)
        : m_packet(packet), m_place(packet.CurrentKey) {}
    ~StObjectKeyPlaceKeeper()
    {
        m_packet.CurrentKey = m_place;
        m_packet.IsValid();
    }
    StObjectKeyPlaceKeeper(const StObjectKeyPlaceKeeper&) = delete;
    StObjectKeyPlaceKeeper& operator=(const StObjectKeyPlaceKeeper&) = delete;

private:
    CEventPacket& m_packet;
    OBJECT_KEY* m_place;
};
