/*
 * Packs three bytes at a time into 24 bits and emits one character per 6 bits, highest first; a
 * short last group gives fewer characters.
 */
#include "settings/base64.h"

namespace qor {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string EncodeBase64(std::span<const std::uint8_t> bytes)
{
    std::string text;
    // The exact length, rounded up: 1 byte gives 6 / 3 = 2, 2 give 10 / 3 = 3.
    text.reserve((bytes.size() * 4 + 2) / 3);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (left > 1)
            group |= std::uint32_t{bytes[i + 1]} << 8;
        if (left > 2)
            group |= bytes[i + 2];
        // One byte gives two characters, two give three, three give four.
        const std::size_t characters = left > 2 ? 4 : left + 1;
        for (std::size_t c = 0; c < characters; ++c)
            text += kAlphabet[(group >> (18 - 6 * c)) & 0x3F];
    }
    return text;
}

}  // namespace qor
