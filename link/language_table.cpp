#include "link/language_table.h"

#include <algorithm>

namespace qor {
namespace {

constexpr uint16_t kEnglish = 0x09;
constexpr uint16_t kChinese = 0x04;

constexpr uint16_t PrimaryLanguage(uint16_t id) { return id & 0x3FF; }

constexpr bool RowsAreNumberedInOrder()
{
    for (uint32_t i = 0; i < kLanguageTable.size(); ++i)
        if (kLanguageTable[i].row != i)
            return false;
    return kNeutralLanguage.row == kLanguageTable.size();
}
static_assert(RowsAreNumberedInOrder());

struct RowChoice {
    const LanguageRow* row;
    bool exact;
};

struct Reduction {
    uint16_t from;
    uint16_t to;
};

// Chinese keeps its script as long as it can: Hong Kong and Macao read Traditional (Taiwan),
// every other region Simplified (PRC); both rows fall back to bare Chinese, which has no row
// of its own and ends at neutral.
constexpr std::array<Reduction, 5> kChineseReductions = {{
    {0x404, 0x04},
    {0x804, 0x04},
    {0xC04, 0x404},
    {0x1404, 0x404},
    {0x04, 0x00},
}};
constexpr uint16_t kOtherChinese = 0x804;

const LanguageRow* RowWithId(uint16_t id)
{
    if (id == kNeutralLanguage.languageId)
        return &kNeutralLanguage;
    const auto row = std::ranges::find(kLanguageTable, id, &LanguageRow::languageId);
    return row != kLanguageTable.end() ? &*row : nullptr;
}

RowChoice ByLanguageId(uint16_t asked)
{
    // Every chain of reductions reaches 9 (row 0) or 0 (the neutral row), so this ends.
    uint16_t id = asked;
    const LanguageRow* row = RowWithId(id);
    while (!row) {
        id = ReduceLanguageId(id);
        row = RowWithId(id);
    }
    return {row, PrimaryLanguage(row->languageId) == PrimaryLanguage(asked)};
}

RowChoice ByName(std::u16string_view name)
{
    const auto row = std::ranges::find_if(
        kLanguageTable, [name](const LanguageRow& r) { return r.culture == name || r.code == name; });
    if (row == kLanguageTable.end())
        return {&kLanguageTable[0], false};
    return {&*row, true};
}

RowChoice ChooseRow(std::u16string_view selector, const UserLanguages& user)
{
    if (selector == u"userUI")
        return ByLanguageId(user.userInterface);
    if (selector == u"user")
        return ByLanguageId(user.locale);
    if (selector == u"neutral")
        return {&kNeutralLanguage, true};
    return ByName(selector);
}

}  // namespace

uint16_t ReduceLanguageId(uint16_t id)
{
    if (PrimaryLanguage(id) == kChinese) {
        const auto rule = std::ranges::find(kChineseReductions, id, &Reduction::from);
        return rule != kChineseReductions.end() ? rule->to : kOtherChinese;
    }
    if (id != PrimaryLanguage(id))
        return PrimaryLanguage(id);
    return id == kEnglish ? 0 : kEnglish;
}

LanguageChoice ChooseLanguage(std::u16string_view selector, const UserLanguages& user)
{
    const auto [row, exact] = ChooseRow(selector, user);
    // The system's lookup follows the user's locale: it only finds the chosen language when
    // that is the locale's own. Otherwise the string table is asked for the row's language.
    return {row, exact, PrimaryLanguage(user.locale) == row->languageId};
}

}  // namespace qor
