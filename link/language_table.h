// The languages the localisation library may hold, and the choice of the one a string source
// reads: named by a selector text, or found from the user's language ids. No Windows header:
// the system's ids come in as arguments, so the choice is the same on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qor {

struct LanguageRow {
    std::u16string_view culture;
    std::u16string_view code;
    uint32_t row;
    uint16_t languageId;  // a Windows language id; mostly a bare primary language
};

inline constexpr std::array<LanguageRow, 24> kLanguageTable = {{
    {u"en-US", u"en", 0, 0x09},
    {u"zh-Hans", u"zh_CN", 1, 0x804},
    {u"zh-Hant", u"zh_TW", 2, 0x404},
    {u"en", u"en", 3, 0x09},
    {u"fr-FR", u"fr", 4, 0x0C},
    {u"de-DE", u"de", 5, 0x07},
    {u"ja-JP", u"ja", 6, 0x11},
    {u"ko-KR", u"ko", 7, 0x12},
    {u"it-IT", u"it", 8, 0x10},
    {u"es-ES", u"es", 9, 0x0A},
    {u"pt", u"pt", 10, 0x16},
    {u"pt-BR", u"pt", 11, 0x16},
    {u"nl-NL", u"nl", 12, 0x13},
    {u"ru-RU", u"ru", 13, 0x19},
    {u"sv-SE", u"sv", 14, 0x1D},
    {u"pl-PL", u"pl", 15, 0x15},
    {u"da-DK", u"da", 16, 0x06},
    {u"fi-FI", u"fi", 17, 0x0B},
    {u"no-NO", u"no", 18, 0x14},
    {u"tr-TR", u"tr", 19, 0x1F},
    {u"cs-CZ", u"cs", 20, 0x05},
    {u"el-GR", u"el", 21, 0x08},
    {u"hu-HU", u"hu", 22, 0x0E},
    {u"sk-SK", u"sk", 23, 0x1B},
}};

inline constexpr LanguageRow kNeutralLanguage = {u"neutral", u"neutral", 24, 0};

// What the system says about the user (GetUserDefaultUILanguage, and the language of
// GetUserDefaultLCID).
struct UserLanguages {
    uint16_t userInterface;
    uint16_t locale;
};

struct LanguageChoice {
    const LanguageRow* row;  // a row of kLanguageTable, or &kNeutralLanguage
    bool exact;              // the row is in the language asked for
    bool useSystemLookup;    // let the system's string lookup pick the language
};

// One step from a language id the table may lack towards one it has: Chinese by its own rules,
// a sublanguage to its primary language, a primary language to English, English to neutral.
// `id` is not 0: the neutral id has its row.
uint16_t ReduceLanguageId(uint16_t id);

// Selectors: "userUI" (the user-interface language), "user" (the locale's language),
// "neutral", or a culture or code of the table (row 0, not exact, when none matches).
LanguageChoice ChooseLanguage(std::u16string_view selector, const UserLanguages& user);

}  // namespace qor
