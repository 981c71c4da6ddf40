// The channel's named objects and its 72-byte control block, as both sides of the link see them.
// The block lives in shared memory and comes from another process: it is only ever read and
// written through the bounded little-endian accessors, never cast to a struct.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "link/image_bytes.h"

namespace qor::channel {

// Opened by name with the ANSI calls, in the caller's session namespace.
enum class NamedObject { Mutex = 0, ControlBlock = 1, ReadyEvent = 2, RequestEvent = 3 };

constexpr const char* kObjectNames[] = {
    "OrvelaQorWintabConnectionMutex",
    "OrvelaQorWintabConnectionControlBlock",
    "OrvelaQorWintabConnectionReadyEvent",
    "OrvelaQorWintabConnectionRequestEvent",
};

// The name at `index` of the table, or null for any index outside it.
constexpr const char* ObjectName(int index)
{
    return index >= 0 && index < 4 ? kObjectNames[index] : nullptr;
}
constexpr const char* ObjectName(NamedObject object) { return ObjectName(static_cast<int>(object)); }

constexpr uint32_t kControlBlockSize = 72;
constexpr uint32_t kStartMagicOffset = 0;       // "BCMW"
constexpr uint32_t kProcessIdOffset = 4;
constexpr uint32_t kConnectionOffset = 8;       // 64 bits, upper half 0
constexpr uint32_t kAnswerReadyOffset = 16;     // handle slots: 64 bits, handle in the lower half
constexpr uint32_t kRequestWrittenOffset = 24;
constexpr uint32_t kClosedOffset = 32;
constexpr uint32_t kDataMappingOffset = 40;
constexpr uint32_t kServiceRequestOffset = 48;
constexpr uint32_t kClientRequestOffset = 56;
constexpr uint32_t kDataSizeOffset = 64;
constexpr uint32_t kEndMagicOffset = 68;        // "ECMW"

constexpr std::array<uint32_t, 6> kHandleSlots = {kAnswerReadyOffset,   kRequestWrittenOffset,
                                                  kClosedOffset,        kDataMappingOffset,
                                                  kServiceRequestOffset, kClientRequestOffset};
constexpr std::array<uint32_t, 5> kEventSlots = {kAnswerReadyOffset, kRequestWrittenOffset, kClosedOffset,
                                                 kServiceRequestOffset, kClientRequestOffset};

using ControlBlock = std::array<uint8_t, kControlBlockSize>;

// Zeroes the block and writes both magics.
void MakeEmpty(std::span<uint8_t, kControlBlockSize> block);
bool HasMagics(std::span<const uint8_t, kControlBlockSize> block);
// Both magics, every byte from 4 to 67 zero.
bool IsEmpty(std::span<const uint8_t, kControlBlockSize> block);
// Both magics; process id, connection, the six handles and the size non-zero; the upper halves
// of the connection and of every handle slot zero.
bool IsComplete(std::span<const uint8_t, kControlBlockSize> block);

uint32_t Field32(std::span<const uint8_t, kControlBlockSize> block, uint32_t offset);
void SetField32(std::span<uint8_t, kControlBlockSize> block, uint32_t offset, uint32_t value);
// A 64-bit slot's lower half; the upper half is written as 0.
uint32_t Slot(std::span<const uint8_t, kControlBlockSize> block, uint32_t offset);
void SetSlot(std::span<uint8_t, kControlBlockSize> block, uint32_t offset, uint32_t value);

}  // namespace qor::channel
