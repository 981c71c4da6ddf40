// One block of a string-table resource: strings 16 * (n - 1) to 16 * n - 1 of block n, each
// stored as a 16-bit length followed by that many UTF-16 units. No Windows header.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qor {

// Entry `index` (0 to 15) of the block; empty when the entry is empty or the block ends first.
// The block comes from a file beside the application, so nothing past its bytes is read.
std::u16string StringBlockEntry(std::span<const uint8_t> block, unsigned index);

}  // namespace qor
