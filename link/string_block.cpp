/*
 * Finds one string in a string-table block by stepping over the length-prefixed entries before it.
 */
#include "link/string_block.h"

#include "link/image_bytes.h"

namespace qor {

std::u16string StringBlockEntry(std::span<const uint8_t> block, unsigned index)
{
    uint64_t offset = 0;
    for (unsigned skipped = 0; skipped < index; ++skipped) {
        const auto length = ReadLe<uint16_t>(block, offset);
        if (!length)
            return {};
        // A first entry of length 2 takes 2 + 4 bytes, so entry 1 starts at offset 6.
        offset += 2 + 2 * uint64_t{*length};
    }
    const auto length = ReadLe<uint16_t>(block, offset);
    // This one check covers the whole text, which is why the loop below can dereference each read
    // untested.
    if (!length || !Holds(block.size(), offset + 2, 2 * uint64_t{*length}))
        return {};
    std::u16string text(*length, u'\0');
    for (uint16_t i = 0; i < *length; ++i)
        text[i] = static_cast<char16_t>(*ReadLe<uint16_t>(block, offset + 2 + 2 * uint64_t{i}));
    return text;
}

}  // namespace qor
