/*
 * Checks how qor::ChooseLanguage turns a selector and the user's two language ids into a row of
 * the language table. ReduceLanguageId is tested first because its steps explain the rows expected
 * for "userUI" and "user"; other selectors are compared as text. ExpectChoices runs the tables of
 * cases, and a last test sweeps the 16-bit ids to show that each ends at a row.
 */
#include "link/language_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qor::ChooseLanguage;
using qor::UserLanguages;

// One past row 23, the last in the table: the neutral language is the separate object
// qor::kNeutralLanguage.
constexpr uint32_t kNeutralRow = 24;

// One expected choice. The user's ids are the interface language and then the locale. exact is
// false when the row is just a fallback, such as row 0 for Thai. In these cases useSystemLookup
// depends on the locale too: French row 4 gives true with {0xC0C, 0xC0C} but false with {0x40C,
// 0x407}, and the Chinese rows give false even under a Chinese locale.
struct ChoiceCase {
    const char* name;
    std::u16string_view selector;
    UserLanguages user;
    uint32_t row;
    bool exact;
    bool useSystemLookup;
};

void ExpectChoices(std::initializer_list<ChoiceCase> cases)
{
    for (const auto& c : cases) {
        const qor::LanguageChoice choice = ChooseLanguage(c.selector, c.user);
        // A null row ends this call, skipping its remaining cases, because the next line reads
        // through the pointer.
        ASSERT_NE(choice.row, nullptr) << c.name;
        EXPECT_EQ(choice.row->row, c.row) << c.name;
        EXPECT_EQ(choice.exact, c.exact) << c.name;
        EXPECT_EQ(choice.useSystemLookup, c.useSystemLookup) << c.name;
    }
}

// Each case is a single step. Applied repeatedly they form chains: 0xC04 goes to 0x404, 0x04 and
// 0x00, while 0x41E goes to 0x1E, then 0x09 for English, then 0x00. Chinese ends at neutral
// without passing through English.
TEST(LanguageTable, ReductionStepsTowardsEnglishAndNeutral)
{
    const struct {
        uint16_t id;
        uint16_t reduced;
    } cases[] = {
        {0x404, 0x04}, {0x804, 0x04}, {0xC04, 0x404}, {0x1404, 0x404}, {0x04, 0x00},
        {0x1004, 0x804}, {0x7C04, 0x804}, {0x41E, 0x1E}, {0xC0C, 0x0C}, {0x400, 0x00},
        {0x1E, 0x09}, {0x0C, 0x09}, {0x09, 0x00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qor::ReduceLanguageId(c.id), c.reduced) << std::hex << c.id;
}

// Hong Kong's 0xC04 becomes 0x404 and stops at row 2, still exact. Hebrew's 0x40D passes its
// primary language and reaches English, so row 0 comes back with exact false.
TEST(LanguageTable, UserInterfaceLanguageReducesToARowOfTheTable)
{
    ExpectChoices({
        {"French (Canada) through its primary language", u"userUI", {0xC0C, 0xC0C}, 4, true, true},
        {"Thai through 0x1E and English", u"userUI", {0x41E, 0x41E}, 0, false, false},
        {"Chinese (Hong Kong) reads Traditional", u"userUI", {0xC04, 0xC04}, 2, true, false},
        {"Chinese (Macao) reads Traditional", u"userUI", {0x1404, 0x1404}, 2, true, false},
        {"Chinese (PRC) has its own row", u"userUI", {0x804, 0x804}, 1, true, false},
        {"Chinese (Taiwan) has its own row", u"userUI", {0x404, 0x404}, 2, true, false},
        {"Chinese (Singapore) reads Simplified", u"userUI", {0x1004, 0x1004}, 1, true, false},
        {"Chinese (Traditional) without a region reads Simplified", u"userUI", {0x7C04, 0x7C04}, 1, true, false},
        {"bare Chinese ends at neutral", u"userUI", {0x04, 0x04}, kNeutralRow, false, false},
        {"neutral id is the neutral row", u"userUI", {0x00, 0x409}, kNeutralRow, true, false},
        {"user default sublanguage of neutral", u"userUI", {0x400, 0x409}, kNeutralRow, true, false},
        {"bare English is row 0, not row 3", u"userUI", {0x09, 0x09}, 0, true, true},
        {"English (United States)", u"userUI", {0x409, 0x409}, 0, true, true},
        {"English (United Kingdom)", u"userUI", {0x809, 0x809}, 0, true, true},
        {"Portuguese (Brazil) takes the first Portuguese row", u"userUI", {0x416, 0x416}, 10, true, true},
        {"German (Austria)", u"userUI", {0xC07, 0xC07}, 5, true, true},
        {"Slovak, the last row", u"userUI", {0x41B, 0x41B}, 23, true, true},
        {"Hebrew has no row", u"userUI", {0x40D, 0x40D}, 0, false, false},
    });
}

// The two ids differ in each case, so reading the wrong one gives another row: 0x407 is German,
// row 5, and 0x40C is French, row 4.
TEST(LanguageTable, UserAndUserInterfaceReadTheirOwnIds)
{
    ExpectChoices({
        {"user reads the locale", u"user", {0x40C, 0x407}, 5, true, true},
        {"userUI reads the interface language", u"userUI", {0x40C, 0x407}, 4, true, false},
        {"user with a locale the table lacks", u"user", {0x409, 0x41E}, 0, false, false},
    });
}

// Names are not reduced like ids: "FR" and "zh" match nothing and fall back to row 0 with exact
// false. That fallback still has useSystemLookup true under an English locale and false under a
// French one.
TEST(LanguageTable, NamedSelectorsMatchCultureOrCodeExactly)
{
    const UserLanguages english = {0x409, 0x409};
    ExpectChoices({
        {"neutral", u"neutral", english, kNeutralRow, true, false},
        {"neutral under a neutral locale", u"neutral", {0x409, 0x000}, kNeutralRow, true, true},
        {"culture", u"fr-FR", english, 4, true, false},
        {"code", u"fr", english, 4, true, false},
        {"Chinese code", u"zh_TW", english, 2, true, false},
        {"Chinese culture", u"zh-Hans", english, 1, true, false},
        {"en is row 0's code before row 3's culture", u"en", english, 0, true, true},
        {"pt is row 10's culture", u"pt", english, 10, true, false},
        {"pt-BR", u"pt-BR", english, 11, true, false},
        {"German under a German locale", u"de-DE", {0x409, 0x407}, 5, true, true},
        {"unknown culture", u"xx-XX", english, 0, false, true},
        {"unknown culture under a French locale", u"xx-XX", {0x40C, 0x40C}, 0, false, false},
        {"empty text", u"", english, 0, false, true},
        {"case counts", u"FR", english, 0, false, true},
        {"a region's code is not a code of the table", u"zh", english, 0, false, true},
    });
}

TEST(LanguageTable, EveryLanguageIdEndsAtARow)
{
    // The counter is wider than the id: a 16-bit one would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (uint32_t id = 0; id <= 0xFFFF; ++id) {
        const auto language = static_cast<uint16_t>(id);
        const qor::LanguageChoice choice = ChooseLanguage(u"userUI", {language, language});
        // Accepts the neutral object or an address inside the table; a null row fails as well.
        // ASSERT stops at the first bad id instead of reporting thousands.
        ASSERT_TRUE(choice.row == &qor::kNeutralLanguage ||
                    (choice.row >= qor::kLanguageTable.data() &&
                     choice.row < qor::kLanguageTable.data() + qor::kLanguageTable.size()))
            << std::hex << id;
    }
}

}  // namespace
