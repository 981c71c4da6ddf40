/*
 * Breaks command text into words and turns words into numbers and versions. ParseWord and
 * ParseVersion build on ParseNumber, which gives nothing rather than a partial result when
 * characters are left over.
 */
#include "service/sim/arguments.h"

#include <array>
#include <charconv>

namespace qor::sim {

// The words are views into the caller's text, which must outlive them. A blank line gives an empty
// vector.
std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    for (;;) {
        const std::size_t start = line.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos)
            return words;
        line.remove_prefix(start);
        const std::size_t end = line.find_first_of(" \t\r\n");
        words.push_back(line.substr(0, end));
        if (end == std::string_view::npos)
            return words;
        line.remove_prefix(end);
    }
}

std::optional<std::uint32_t> ParseNumber(std::string_view text, std::uint32_t limit)
{
    int base = 10;
    // A bare 0x has no digits and stays decimal, where the leftover x gets it refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end test refuses trailing text such as 12a; from_chars itself reports numbers beyond 32
    // bits.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > limit)
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> ParseWord(std::string_view text)
{
    if (text.empty() || text[0] != '-')
        return ParseNumber(text);
    // The magnitude may reach 0x80000000, that of the lowest signed 32-bit value. For -9 it is 9,
    // and 0 minus 9 wraps to 0xFFFFFFF7.
    const std::optional<std::uint32_t> magnitude = ParseNumber(text.substr(1), 0x80000000u);
    if (!magnitude || text.substr(1, 2) == "0x")
        return std::nullopt;
    return 0u - *magnitude;
}

std::optional<VersionRecord> ParseVersion(std::string_view text, const VersionRecord& base)
{
    std::array<std::uint8_t, 5> parts{0, 0, 0, base.stage, base.build};
    std::size_t count = 0;
    for (;;) {
        const std::size_t dot = text.find('.');
        // A sixth part is refused before it could be written past the array.
        if (count == parts.size())
            return std::nullopt;
        const std::optional<std::uint32_t> part = ParseNumber(text.substr(0, dot), 255);
        if (!part)
            return std::nullopt;
        parts[count++] = static_cast<std::uint8_t>(*part);
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    // Four parts are refused: stage and build come together or not at all. With base stage 3 and
    // build 7, 5.2.1 gives 5, 2, 1, 3, 7.
    if (count != 3 && count != 5)
        return std::nullopt;
    return VersionRecord{parts[0], parts[1], parts[2], parts[3], parts[4]};
}

}  // namespace qor::sim
