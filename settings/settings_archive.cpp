/*
 * Writes and reads the tag-length-value form of a settings tree. The Append functions add one
 * element to the end of a byte vector. Reading starts in ReadFromASN1Binary, which takes the outer
 * element and lets ReadElement choose a reader by tag; arrays and maps call ReadElement again for
 * their children. A reader that refuses its content returns an empty pointer, which each container
 * passes up, so one bad element rejects the whole tree. Elements are only views into the caller's
 * bytes, and the nodes copy what they keep.
 */
#include "settings/settings_archive.h"

#include <bit>
#include <new>
#include <optional>
#include <string>

#include "diag/trace.h"
#include "settings/settings_containers.h"
#include "settings/settings_values.h"

namespace qor {

namespace archive {

// The length goes before the content, so the content must be complete before the call; containers
// therefore collect their children in a separate vector. The content must not be a view of
// `archive` itself, because the first push_back may reallocate it.
void AppendElement(std::vector<std::uint8_t>& archive, std::uint8_t tag,
                   std::span<const std::uint8_t> content)
{
    archive.push_back(tag);
    const std::size_t length = content.size();
    if (length < 0x80) {
        archive.push_back(static_cast<std::uint8_t>(length));
    } else {
        // Counts the bytes the length needs: 300 is 0x012C, so the header becomes tag, 0x82, 0x01,
        // 0x2C. Stopping at 4 keeps the shift below 32, as a 32-bit size_t requires.
        int bytes = 1;
        while (bytes < 4 && (length >> (8 * bytes)) != 0)
            ++bytes;
        archive.push_back(static_cast<std::uint8_t>(0x80 | bytes));
        for (int i = bytes - 1; i >= 0; --i)
            archive.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    }
    archive.insert(archive.end(), content.begin(), content.end());
}

void AppendText(std::vector<std::uint8_t>& archive, std::uint8_t tag, std::string_view text)
{
    AppendElement(archive, tag, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void AppendInteger(std::vector<std::uint8_t>& archive, std::int64_t value)
{
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (56 - 8 * i));
    // Minimal: drop a leading byte that only repeats the sign of the next.
    std::size_t first = 0;
    // 128 stays 00 80, since 80 alone would read back as -128, while -1 shrinks to a single FF.
    // The bound of 7 keeps one byte for zero.
    while (first < 7 && ((bytes[first] == 0x00 && (bytes[first + 1] & 0x80) == 0) ||
                         (bytes[first] == 0xFF && (bytes[first + 1] & 0x80) != 0)))
        ++first;
    AppendElement(archive, kInteger, {bytes + first, 8 - first});
}

void AppendDouble(std::vector<std::uint8_t>& archive, double value)
{
    // The bit pattern is written, not the number, so negative zero stays distinct from zero.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    AppendElement(archive, kDouble, bytes);
}

}  // namespace archive

namespace {

using namespace archive;

struct Element {
    std::uint8_t tag;
    std::span<const std::uint8_t> content;
};

// The next element of `rest`, which then starts after it; nothing for a malformed or non-minimal
// header or a length beyond `rest`.
std::optional<Element> TakeElement(std::span<const std::uint8_t>& rest)
{
    if (rest.size() < 2)
        return std::nullopt;
    const std::uint8_t tag = rest[0];
    const std::uint8_t first = rest[1];
    std::size_t header = 2;
    std::size_t length = first;
    if (first >= 0x80) {
        const std::size_t bytes = first & 0x7F;
        // Indefinite lengths, lengths beyond 32 bits, leading zeros and long forms of short
        // lengths are not the one form.
        if (bytes == 0 || bytes > 4 || rest.size() < 2 + bytes || rest[2] == 0)
            return std::nullopt;
        length = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            length = (length << 8) | rest[2 + i];
        if (length < 0x80)
            return std::nullopt;
        header += bytes;
    }
    // Compared by subtraction because header + length could wrap in a 32-bit size_t. The checks
    // above ensure that the header fits in `rest`, so the difference cannot wrap.
    if (length > rest.size() - header)
        return std::nullopt;
    const Element element{tag, rest.subspan(header, length)};
    // `rest` moves only on success; every refusal above leaves it unchanged.
    rest = rest.subspan(header + length);
    return element;
}

std::string TextOf(std::span<const std::uint8_t> content)
{
    return std::string(reinterpret_cast<const char*>(content.data()), content.size());
}

// Declared early because the container readers and ReadElement call each other.
std::shared_ptr<CSettingsObject> ReadElement(const Element& element, int depth);

std::shared_ptr<CSettingsObject> ReadInteger(std::span<const std::uint8_t> content)
{
    if (content.empty() || content.size() > 8)
        return {};
    // The counterpart of the trimming in AppendInteger: 00 05 is refused because 05 alone means
    // the same.
    if (content.size() > 1 && ((content[0] == 0x00 && (content[1] & 0x80) == 0) ||
                               (content[0] == 0xFF && (content[1] & 0x80) != 0)))
        return {};
    // Starting from all ones extends the sign of a negative value: the single byte FE becomes -2.
    std::uint64_t value = (content[0] & 0x80) != 0 ? ~std::uint64_t{0} : 0;
    for (const std::uint8_t byte : content)
        value = (value << 8) | byte;
    return std::make_shared<CSettingsInteger>(static_cast<std::int64_t>(value));
}

std::shared_ptr<CSettingsObject> ReadDouble(std::span<const std::uint8_t> content)
{
    if (content.size() != 8)
        return {};
    std::uint64_t bits = 0;
    for (const std::uint8_t byte : content)
        bits = (bits << 8) | byte;
    return std::make_shared<CSettingsDouble>(std::bit_cast<double>(bits));
}

std::shared_ptr<CSettingsObject> ReadArray(std::span<const std::uint8_t> rest, int depth)
{
    auto array = std::make_shared<CSettingsArray>();
    // Ends for any input, since each element taken uses up at least its two header bytes.
    while (!rest.empty()) {
        const std::optional<Element> element = TakeElement(rest);
        std::shared_ptr<CSettingsObject> value = element ? ReadElement(*element, depth) : nullptr;
        if (!value)
            return {};
        array->AddObject(std::move(value));
    }
    return array;
}

std::shared_ptr<CSettingsObject> ReadMap(std::span<const std::uint8_t> rest, int depth)
{
    auto map = std::make_shared<CSettingsMap>();
    // Optional rather than an empty text, so that an empty key is accepted as the first one.
    std::optional<std::string> previousKey;
    while (!rest.empty()) {
        // Map entries share tag 0x30 with arrays; only their position directly inside a map tells
        // them apart.
        const std::optional<Element> entry = TakeElement(rest);
        if (!entry || entry->tag != kMapEntry)
            return {};
        std::span<const std::uint8_t> parts = entry->content;
        const std::optional<Element> key = TakeElement(parts);
        const std::optional<Element> value = key ? TakeElement(parts) : std::nullopt;
        // An entry holds exactly a key and a value, so bytes left after the value refuse the map.
        if (!value || key->tag != kString || !parts.empty())
            return {};
        std::string keyText = TextOf(key->content);
        if (previousKey && !(*previousKey < keyText))
            return {};  // keys out of order or repeated
        std::shared_ptr<CSettingsObject> node = ReadElement(*value, depth);
        if (!node)
            return {};
        // Copied before the next line moves keyText away.
        previousKey = keyText;
        map->SetObjectForKey(std::move(keyText), std::move(node));
    }
    return map;
}

// `depth` counts the containers around the element.
std::shared_ptr<CSettingsObject> ReadElement(const Element& element, int depth)
{
    const std::span<const std::uint8_t> content = element.content;
    switch (element.tag) {
    case kBoolean:
        if (content.size() != 1 || (content[0] != 0x00 && content[0] != 0xFF))
            return {};
        return std::make_shared<CSettingsBool>(content[0] == 0xFF);
    case kInteger:
        return ReadInteger(content);
    case kBytes:
        return std::make_shared<CSettingsBytes>(std::vector<std::uint8_t>(content.begin(), content.end()));
    case kNull:
        if (!content.empty())
            return {};
        return std::make_shared<CSettingsNULL>();
    case kString:
        return std::make_shared<CSettingsString>(TextOf(content));
    case kKEString:
        return std::make_shared<CSettingsKEString>(TextOf(content));
    case kDouble:
        return ReadDouble(content);
    case kArray:
        // The outermost container arrives with depth 0, so 32 nested containers are read and a
        // 33rd is refused. This limit bounds the recursion, and with it the stack an archive can
        // use.
        return depth < kMaxNesting ? ReadArray(content, depth + 1) : nullptr;
    case kMap:
        return depth < kMaxNesting ? ReadMap(content, depth + 1) : nullptr;
    default:
        return {};
    }
}

}  // namespace

std::shared_ptr<CSettingsObject> ReadFromASN1Binary(std::span<const std::uint8_t> archive)
{
    try {
        std::span<const std::uint8_t> rest = archive;
        const std::optional<Element> element = TakeElement(rest);
        // Bytes after the first element make the whole archive invalid, even when that element is
        // well formed.
        std::shared_ptr<CSettingsObject> tree = element && rest.empty() ? ReadElement(*element, 0) : nullptr;
        if (!tree)
            TRACE_DEBUG("ReadFromASN1Binary - not a settings archive (%u bytes)\r\n",
                        static_cast<unsigned>(archive.size()));
        return tree;
    } catch (const std::bad_alloc&) {
        TRACE_DEBUG("ReadFromASN1Binary - no memory for the settings tree\r\n");
        return {};
    }
}

}  // namespace qor
