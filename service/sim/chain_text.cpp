/*
 * Reads the log's key notation back into a KeyChain. ParseChain cuts the text at commas and hands
 * the pieces to ParseKey; one bad key discards the whole chain.
 */
#include "service/sim/chain_text.h"

#include <cstdint>

#include "link/vocabulary.h"
#include "service/sim/arguments.h"

namespace qor::sim {
namespace {

// Identifier and mode are signed in Key, so larger numbers are refused before the casts could turn
// them negative.
constexpr std::uint32_t kIdentifierMax = INT32_MAX;

std::optional<service::Key> ParseKey(std::string_view text)
{
    const std::size_t first = text.find('/');
    // The cuts are at the first two slashes; further ones belong to the value.
    const std::size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const auto identifier = ParseNumber(text.substr(0, first), kIdentifierMax);
    const auto mode = ParseNumber(text.substr(first + 1, second - first - 1), kIdentifierMax);
    if (!identifier || !mode)
        return std::nullopt;
    // The text has the identifier first, Key the mode: 165/0/7 becomes mode 0, identifier 165 and,
    // further down, value 7.
    service::Key key{static_cast<std::int32_t>(*mode), static_cast<std::int32_t>(*identifier), 0, {}};
    const std::string_view value = text.substr(second + 1);
    if (key.mode == kAddressByText) {
        // The length test keeps a lone quote from counting as both ends.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            return std::nullopt;
        key.text = std::string(value.substr(1, value.size() - 2));
        return key;
    }
    const auto number = ParseNumber(value);
    if (!number)
        return std::nullopt;
    key.value = *number;
    return key;
}

}  // namespace

std::optional<service::KeyChain> ParseChain(std::string_view text)
{
    service::KeyChain chain;
    for (;;) {
        const std::size_t comma = text.find(',');
        // An empty text or a trailing comma gives ParseKey an empty piece, which it refuses.
        const std::optional<service::Key> key = ParseKey(text.substr(0, comma));
        if (!key)
            return std::nullopt;
        chain.push_back(*key);
        if (comma == std::string_view::npos)
            return chain;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace qor::sim
