// The localisation library beside this program (build/bin/l10n), read in-process: the string
// sources in their languages and the box the request path shows, found and closed by the test.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "link/localised_message_box.h"
#include "link/localised_strings.h"
#include "tests/integration/l10n/test_library_texts.h"
#include "tests/support/message_boxes.h"

namespace qor::test {
namespace {

using namespace l10n;

// Run under LC_ALL=en_US.UTF-8: the user's language is English (United States).
TEST(LocalisedStrings, ComeFromTheChosenLanguage)
{
    ASSERT_EQ(GetUserDefaultUILanguage(), 0x409);
    const struct {
        std::u16string_view selector;
        UINT id;
        std::wstring text;
    } cases[] = {
        {u"neutral", 4000, kNeutralVersionTitle},
        {u"neutral", 4003, L""},  // the neutral block holds 4000 to 4015, but no text for 4003
        {u"fr-FR", 4000, kFrenchVersionTitle},
        {u"fr", 4003, kFrenchStoppedText},
        {u"de-DE", 4001, kGermanVersionText},
        {u"zh_TW", 4000, kChineseVersionTitle},
        {u"zh-Hant", 4003, kChineseStoppedText},
        // English under an English locale goes through the system's lookup.
        {u"en", 4016, kUsEnglishSystemOnly},
        {u"userUI", 4016, kUsEnglishSystemOnly},
        {u"de-DE", 4100, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalisedStringSource(c.selector).Load(c.id), c.text)
            << std::string(c.selector.begin(), c.selector.end()) << " " << c.id;
}

// One case per user language; each runs in a test of its own, under its LC_ALL.
TEST(LocalisedMessageBox, ShowsNeutralTextsAndFillsTheGapsFromTheUserLanguage)
{
    const struct {
        LANGID userInterface;
        UINT titleId;
        UINT textId;
        std::wstring title;
        std::wstring text;
    } cases[] = {
        {0x409, 4000, 4001, kNeutralVersionTitle, kNeutralVersionText},  // the neutral block has both
        {0x41E, 4002, 4003, kNeutralStoppedTitle, kEnglishStoppedText},  // Thai reads English
        {0xC04, 4002, 4003, kNeutralStoppedTitle, kChineseStoppedText},  // Hong Kong reads Traditional
    };
    const LANGID language = GetUserDefaultUILanguage();
    const auto c = std::ranges::find(cases, language, [](const auto& c) { return c.userInterface; });
    ASSERT_NE(c, std::end(cases)) << "no case for the user language 0x" << std::hex << language;

    std::jthread shower([&] { ShowLocalisedMessageBox(c->titleId, c->textId); });
    const auto box = WaitForMessageBox(GetCurrentProcessId());
    ASSERT_TRUE(box) << "no message box appeared";
    EXPECT_EQ(box->title, c->title);
    EXPECT_EQ(box->text, c->text);
    EXPECT_EQ(box->buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(PressOk(*box));
}

}  // namespace
}  // namespace qor::test
