/*
 * Builds string blocks in memory and checks which text qor::StringBlockEntry finds at an index. An
 * entry has no offset table to lead to it, so the reader must step over the lengths and texts
 * before it. A block too short for the requested entry gives an empty string, the same answer as
 * an entry that is empty.
 */
#include "link/string_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A block as a resource stores it: little-endian units, each entry a length and its text.
std::vector<uint8_t> Block(std::initializer_list<std::u16string_view> entries)
{
    std::vector<uint8_t> bytes;
    // Low byte first, whatever the byte order of the machine.
    auto put = [&bytes](uint16_t unit) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    };
    for (auto entry : entries) {
        put(static_cast<uint16_t>(entry.size()));
        for (char16_t c : entry)
            put(c);
    }
    return bytes;
}

TEST(StringBlock, StepsOverTheEntriesBeforeTheOneAsked)
{
    const auto block = Block({u"", u"first", u"", u"\u00E9t\u00E9", u"", u"", u"", u"", u"", u"", u"", u"",
                              u"", u"", u"", u"last"});
    const struct {
        unsigned index;
        std::u16string text;
    } cases[] = {{0, u""}, {1, u"first"}, {2, u""}, {3, u"\u00E9t\u00E9"}, {14, u""}, {15, u"last"}};
    for (const auto& c : cases)
        EXPECT_EQ(qor::StringBlockEntry(block, c.index), c.text) << c.index;
}

TEST(StringBlock, NeverReadsPastTheBlock)
{
    // Each entry takes 8 bytes, 2 of length and 6 of text. Cutting at 4 therefore ends inside
    // "one", cutting at 9 leaves one byte of the second length, and dropping the last byte halves
    // the final letter of "two".
    const auto whole = Block({u"one", u"two"});
    const struct {
        const char* name;
        std::vector<uint8_t> block;
        unsigned index;
    } cases[] = {
        {"empty block", {}, 0},
        {"block ends before the entry", whole, 2},
        {"block ends inside a skipped entry", {whole.begin(), whole.begin() + 4}, 1},
        {"entry's text runs past the end", {whole.begin(), whole.end() - 1}, 1},
        {"half a length", {whole.begin(), whole.begin() + 9}, 1},
        {"length claims the whole range", {0xFF, 0xFF, 'a', 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qor::StringBlockEntry(c.block, c.index), u"") << c.name;
}

}  // namespace
