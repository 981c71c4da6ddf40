/*
 * Carries one command with its key chain and data, and reads typed answers back out. The chain
 * ends at the first key whose identifier is 0, and both appending and walking depend on that
 * sentinel. The data buffer is either lent by the caller or owned by the packet, and storing data
 * may replace the first kind with the second. Initialise starts a new message, AddKey extends the
 * chain, and the UnPackData overloads copy the data out.
 */
#include "link/event_packet.h"

#include <cstring>
#include <memory>

#include "diag/trace.h"
#include "link/image_bytes.h"
#include "link/orv_exception.h"

namespace {

// Marks a packet as one of ours; it never leaves the process.
constexpr char kPacketID[2] = {'E', 'P'};

// Lets a text key travel through the same integer parameter as a numeric one; the addressing mode
// tells them apart.
std::uintptr_t AddressOf(const char* text) { return reinterpret_cast<std::uintptr_t>(text); }

}  // namespace

CEventPacket::CEventPacket() : PacketID{kPacketID[0], kPacketID[1]}
{
    CurrentKey = Keys.data();
    IsValid();
}

// The buffer stays the caller's: it is used in place and not marked as owned, so the destructor
// leaves it alone. It must remain valid as long as the packet uses it.
CEventPacket::CEventPacket(std::uint32_t bufferSize, void* buffer)
    : PacketID{kPacketID[0], kPacketID[1]},
      BufferCapacity(bufferSize),
      Buffer(static_cast<std::uint8_t*>(buffer))
{
    CurrentKey = Keys.data();
    IsValid();
}

CEventPacket::~CEventPacket() { FreeOwnedBuffer(); }

// The packet's own keys are cleared before the chain is read, so the chain must not point into
// this packet. A null chain leaves no keys. The data buffer is kept for SetData to reuse or drop.
void CEventPacket::Initialise(ECommand command, const OBJECT_KEY* chain, std::uint32_t dataSize,
                              const void* data, std::uint32_t flagWord)
{
    Status = qor::kStatusSuccess;
    Command = command;
    CurrentKey = Keys.data();
    DataSize = 0;
    FlagWord = flagWord;
    SpareWord = 0;
    for (OBJECT_KEY& key : Keys)
        key.Clear();
    for (std::size_t i = 0; chain != nullptr && i < kKeySlots && chain[i].Identifier != 0; ++i)
        Keys[i].Set(chain[i].AddressingMode, chain[i].Identifier, chain[i].Value);
    SetData(dataSize, data);
}

// Takes the first slot with identifier 0, so keys keep the order of the calls, and returns the
// packet so that calls can be chained. When none of the usable slots is free, the chain stays as
// it is, Status records the failure and an exception is thrown.
CEventPacket& CEventPacket::AddKey(std::int32_t identifier, std::uintptr_t value,
                                   std::int32_t addressingMode, bool lastKey)
{
    for (std::size_t i = 0; i < kMaxKeys; ++i) {
        OBJECT_KEY& key = Keys[i];
        if (key.Identifier != 0)
            continue;
        key.Set(addressingMode, identifier, value);
        // Comes after Set, which is given the caller's mode; the last-key mode then replaces it.
        if (lastKey)
            key.AddressingMode = qor::kAddressLastKey;
        return *this;
    }
    TRACE_DEBUG("CEventPacket::AddKey: key chain full; can not set the last key in the chain\r\n");
    Status = qor::kStatusKeyChainFull;
    throw COrvException(nullptr, 0, "AddKey full", qor::kStatusKeyChainFull);
}

CEventPacket& CEventPacket::AddKey(std::int32_t identifier, std::uintptr_t value,
                                   std::int32_t addressingMode)
{
    return AddKey(identifier, value, addressingMode, false);
}

CEventPacket& CEventPacket::AddKey(std::int32_t identifier, const std::string& text, bool lastKey)
{
    return AddKey(identifier, text.c_str(), lastKey);
}

CEventPacket& CEventPacket::AddKey(std::int32_t identifier, const char* text, bool lastKey)
{
    return AddKey(identifier, AddressOf(text), qor::kAddressByText, lastKey);
}

void CEventPacket::SetData(std::uint32_t size, const void* data)
{
    AssignData(size, data);
    Status = qor::kStatusSuccess;
    IsValid();
}

void CEventPacket::AssignData(std::uint32_t size, const void* data)
{
    // The pointer, capacity and size are reset together because IsValid demands a buffer and a
    // capacity that are both present or both absent. A lent buffer is only forgotten, not freed.
    if (data == nullptr || size == 0) {
        FreeOwnedBuffer();
        Buffer = nullptr;
        BufferCapacity = 0;
        DataSize = 0;
        return;
    }
    // With a capacity of 16, storing 20 bytes allocates a buffer of 20; storing 8 bytes next
    // reuses it, leaving the capacity at 20 and DataSize at 8.
    if (size > BufferCapacity || Buffer == nullptr) {
        // Copy before the old buffer goes: the data may lie in it. Nothing changes if this fails.
        std::unique_ptr<std::uint8_t[]> fresh(new std::uint8_t[size]);
        std::memcpy(fresh.get(), data, size);
        FreeOwnedBuffer();
        Buffer = fresh.release();
        OwnsBuffer = true;
        BufferCapacity = size;
    } else if (data != Buffer) {
        // The source may overlap the buffer, for example when it is a later part of the same data,
        // so memcpy would not do.
        std::memmove(Buffer, data, size);
    }
    DataSize = size;
}

// Leaves Buffer pointing at the released memory, so a caller that goes on using the packet must
// assign Buffer straight away, as AssignData does.
void CEventPacket::FreeOwnedBuffer()
{
    if (OwnsBuffer)
        delete[] Buffer;
    OwnsBuffer = false;
}

// Stops at the sentinel: with two keys, the current key moves from slot 0 to 1 to 2, and further
// calls leave it on slot 2.
void CEventPacket::NextKey()
{
    // Only within the chain: a current key that is not one of the first ten slots stays.
    for (std::size_t i = 0; i + 1 < kKeySlots; ++i) {
        if (CurrentKey == &Keys[i]) {
            if (Keys[i].Identifier != 0)
                CurrentKey = &Keys[i + 1];
            break;
        }
    }
    IsValid();
}

std::size_t CEventPacket::ChainLength() const
{
    std::size_t length = 0;
    while (length < kKeySlots && Keys[length].Identifier != 0)
        ++length;
    return length;
}

// An empty chain gives slot 0, which is the sentinel itself, so the reference is valid but its
// identifier is 0.
OBJECT_KEY& CEventPacket::LastKey()
{
    const std::size_t length = ChainLength();
    return Keys[length == 0 ? 0 : length - 1];
}

const OBJECT_KEY& CEventPacket::LastKey() const
{
    const std::size_t length = ChainLength();
    return Keys[length == 0 ? 0 : length - 1];
}

// Reports the first rule broken and changes nothing. The order matters: the chain is checked
// before ChainLength is used as an index, which keeps the upper bound for the current key inside
// the array.
std::uint16_t CEventPacket::IsValid() const
{
    if (PacketID[0] != kPacketID[0] || PacketID[1] != kPacketID[1]) {
        TRACE_DEBUG("CEventPacket::IsValid: Missing packet ID\r\n");
        return qor::kStatusInvalid;
    }
    if (CurrentKey == nullptr) {
        TRACE_DEBUG("CEventPacket::IsValid: Null object key pointer\r\n");
        return qor::kStatusNullKey;
    }
    if (const std::uint16_t keys = IsObjectKeyValid(Keys.data()); keys != qor::kStatusSuccess) {
        TRACE_DEBUG("CEventPacket::IsValid: Object key invalid\r\n");
        return keys;
    }
    // The key check found a sentinel among the first ten slots.
    const auto current = reinterpret_cast<std::uintptr_t>(CurrentKey);
    // Compared as integers, because ordering pointers that may not belong to the same array has no
    // specified result. The sentinel's slot still counts as a valid position.
    if (current < reinterpret_cast<std::uintptr_t>(&Keys[0])) {
        TRACE_DEBUG("CEventPacket::IsValid: bad object key pointer (low)\r\n");
        return qor::kStatusInvalid;
    }
    if (current > reinterpret_cast<std::uintptr_t>(&Keys[ChainLength()])) {
        TRACE_DEBUG("CEventPacket::IsValid: bad object key pointer (high)\r\n");
        return qor::kStatusInvalid;
    }
    // The unsigned cast turns a negative command into a large number, so one comparison rejects
    // both ends.
    if (static_cast<std::uint32_t>(Command) >= qor::kCommandLimit) {
        TRACE_DEBUG("CEventPacket::IsValid: bad command\r\n");
        return qor::kStatusInvalid;
    }
    if ((BufferCapacity != 0) != (Buffer != nullptr)) {
        TRACE_DEBUG("CEventPacket::IsValid: bad buffer\r\n");
        return qor::kStatusInvalid;
    }
    if (BufferCapacity < DataSize && Buffer != nullptr) {
        TRACE_DEBUG("CEventPacket::IsValid: Buffer size\r\n");
        return qor::kStatusInvalid;
    }
    return qor::kStatusSuccess;
}

// Looks at no more than kMaxKeys + 1 entries, so a chain passed in must have its sentinel among
// them or be at least that long. The sentinel entry must pass its own check too.
std::uint16_t CEventPacket::IsObjectKeyValid(const OBJECT_KEY* chain)
{
    if (chain == nullptr) {
        TRACE_DEBUG("IsObjectKeyValid: Null key pointer\r\n");
        return qor::kStatusNullKey;
    }
    for (std::size_t i = 0; i <= kMaxKeys; ++i) {
        if (const std::uint16_t key = chain[i].IsValid(); key != qor::kStatusSuccess)
            return key;
        if (chain[i].Identifier == 0)
            return qor::kStatusSuccess;
    }
    TRACE_DEBUG("IsObjectKeyValid: Sentinel value missing\r\n");
    return qor::kStatusInvalid;
}

// On entry size holds the room at the destination, on return the length of the data. With room for
// 4 and 10 bytes of data, nothing is copied and size becomes 10, so the caller has to compare the
// two. Without a buffer, size keeps its old value.
void CEventPacket::UnPackData(std::uint32_t* size, void* destination)
{
    if (size != nullptr && destination != nullptr && Buffer != nullptr) {
        if (DataSize <= *size) {
            if (destination != Buffer)
                std::memmove(destination, Buffer, DataSize);
        } else {
            TRACE_DEBUG("CEventPacket::UnPackData: Buffer not big enough\r\n");
        }
        *size = DataSize;
    }
    Status = qor::kStatusSuccess;
}

// Accepts only an exact length. A missing buffer sets Status, but a wrong length leaves Status as
// it was. The pointer returned leads into the packet's buffer and lasts only until the data is
// replaced.
const std::uint8_t* CEventPacket::FixedSizeData(std::uint32_t size)
{
    if (Buffer == nullptr) {
        Status = qor::kStatusNoDataBuffer;
        TRACE_DEBUG("CEventPacket::UnPackData - Data buffer is not present\r\n");
        return nullptr;
    }
    if (DataSize != size) {
        TRACE_DEBUG("CEventPacket::UnPackData - Data request size mismatch: expect %li, got %i (0x%x)\r\n",
                    static_cast<long>(size), static_cast<int>(DataSize),
                    CurrentKey != nullptr ? static_cast<unsigned>(CurrentKey->Identifier) : 0u);
        return nullptr;
    }
    Status = qor::kStatusSuccess;
    return Buffer;
}

VersionRecord CEventPacket::UnPackData(const VersionRecord& defaultValue)
{
    const std::uint8_t* data = FixedSizeData(sizeof(VersionRecord));
    if (data == nullptr)
        return defaultValue;
    return VersionRecord{data[0], data[1], data[2], data[3], data[4]};
}

SettingsMapReference CEventPacket::UnPackData(const SettingsMapReference& defaultValue)
{
    const std::uint8_t* data = FixedSizeData(kSettingsMapReferenceSize);
    if (data == nullptr)
        return defaultValue;
    // Exactly 8 bytes are known to be there, so the two 4-byte reads at 0 and 4 fit and their
    // results can be dereferenced unchecked.
    const std::span<const std::uint8_t> bytes(data, kSettingsMapReferenceSize);
    return SettingsMapReference{*qor::ReadLe<std::uint32_t>(bytes, 0), *qor::ReadLe<std::uint32_t>(bytes, 4)};
}
