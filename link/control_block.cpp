/*
 * Builds and checks the control block through which the two sides of the link hand over a
 * connection. MakeEmpty gives the blank state, the setters fill in fields, and IsEmpty and
 * IsComplete tell the two end states apart; a partly filled block is neither.
 */
#include "link/control_block.h"

#include <algorithm>
#include <cstring>

namespace qor::channel {
namespace {

// Four characters without a terminating null, so they are compared and copied by length and not as
// strings.
constexpr char kStartMagic[4] = {'B', 'C', 'M', 'W'};
constexpr char kEndMagic[4] = {'E', 'C', 'M', 'W'};

bool MagicAt(std::span<const uint8_t, kControlBlockSize> block, uint32_t offset, const char (&magic)[4])
{
    return std::memcmp(block.data() + offset, magic, 4) == 0;
}

// The block is little-endian, so a 64-bit slot's upper half follows its lower half.
uint32_t Upper(std::span<const uint8_t, kControlBlockSize> block, uint32_t offset)
{
    return Field32(block, offset + 4);
}

}  // namespace

void MakeEmpty(std::span<uint8_t, kControlBlockSize> block)
{
    std::fill(block.begin(), block.end(), uint8_t{0});
    std::memcpy(block.data() + kStartMagicOffset, kStartMagic, 4);
    std::memcpy(block.data() + kEndMagicOffset, kEndMagic, 4);
}

bool HasMagics(std::span<const uint8_t, kControlBlockSize> block)
{
    return MagicAt(block, kStartMagicOffset, kStartMagic) && MagicAt(block, kEndMagicOffset, kEndMagic);
}

bool IsEmpty(std::span<const uint8_t, kControlBlockSize> block)
{
    return HasMagics(block) &&
           std::all_of(block.begin() + kProcessIdOffset, block.begin() + kEndMagicOffset,
                       [](uint8_t byte) { return byte == 0; });
}

bool IsComplete(std::span<const uint8_t, kControlBlockSize> block)
{
    if (!HasMagics(block) || Field32(block, kProcessIdOffset) == 0 || Field32(block, kConnectionOffset) == 0 ||
        Upper(block, kConnectionOffset) != 0 || Field32(block, kDataSizeOffset) == 0)
        return false;
    return std::all_of(kHandleSlots.begin(), kHandleSlots.end(), [&](uint32_t slot) {
        return Field32(block, slot) != 0 && Upper(block, slot) == 0;
    });
}

// A read that yields no value becomes 0, which IsComplete takes as a missing field.
uint32_t Field32(std::span<const uint8_t, kControlBlockSize> block, uint32_t offset)
{
    return ReadLe<uint32_t>(block, offset).value_or(0);
}

void SetField32(std::span<uint8_t, kControlBlockSize> block, uint32_t offset, uint32_t value)
{
    WriteLe<uint32_t>(block, offset, value);
}

uint32_t Slot(std::span<const uint8_t, kControlBlockSize> block, uint32_t offset)
{
    return Field32(block, offset);
}

// Writes all eight bytes, so old upper bits cannot survive; IsComplete would reject them.
void SetSlot(std::span<uint8_t, kControlBlockSize> block, uint32_t offset, uint32_t value)
{
    WriteLe<uint64_t>(block, offset, value);
}

}  // namespace qor::channel
