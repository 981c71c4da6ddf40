/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions. Valid text must survive
 * unchanged, and malformed input must turn into U+FFFD without stopping the conversion.
 */
#include "diag/text_encoding.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

TEST(TextEncoding, Utf8ToUtf16DecodesValidTextAndReplacesEveryMalformedByte)
{
    // Every malformed byte gets its own U+FFFD, not every malformed sequence: the cut-off 0xE2
    // 0x82 gives two, and the encoded surrogate 0xED 0xA0 0x80 gives three.
    const Utf8Case cases[] = {
        {"ascii", "abc\r\n", u"abc\r\n"},
        {"two-byte", "\xC3\xA9", u"\u00E9"},
        {"three-byte", "\xE2\x82\xAC", u"\u20AC"},
        {"four-byte becomes a surrogate pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"truncated sequence at the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        {"overlong encoding", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead byte", "\xFF", u"\uFFFD"},
        {"embedded zero kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qor::Utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

TEST(TextEncoding, Utf16ToUtf8RoundTripsAndReplacesLoneSurrogates)
{
    const std::u16string text = u"C:\\Logs\\w\u00E9\u20AC\xD83D\xDE00";
    EXPECT_EQ(qor::Utf8ToUtf16(qor::Utf16ToUtf8(text)), text);
    // A surrogate without its partner has no UTF-8 form, so it becomes 0xEF 0xBF 0xBD, which is
    // U+FFFD, and the text after it is kept.
    EXPECT_EQ(qor::Utf16ToUtf8(u"a\xD800z"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(qor::Utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
}

}  // namespace
