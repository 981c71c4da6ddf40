// The ANSI copy that the wide-record exports hand their operations, and the copy back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api/wide_context.h"

namespace qor {
namespace {

// Copies the characters without a terminator. A shorter name is ended by the zeroed rest of the
// field, while a name of 40 characters fills it completely, which is the case the conversion has
// to cut.
LOGCONTEXTW WideRecord(const std::wstring& name)
{
    LOGCONTEXTW wide = {};
    std::memcpy(wide.lcName, name.data(), std::min(name.size(), size_t{LCNAMELEN}) * sizeof(wchar_t));
    wide.lcOptions = 0x8005;
    wide.lcPktData = 0x1FFF;
    // The last member of the record, so checking it shows that the copying reaches the end.
    wide.lcSysSensY = 0x10000;
    return wide;
}

TEST(WideContext, NameIsConvertedCutAndTerminatedAndTheRestCopied)
{
    struct Case {
        std::wstring wide;
        std::string narrow;
    };
    const Case cases[] = {
        {L"Paint", "Paint"},
        {L"", ""},
        {std::wstring(39, L'n'), std::string(39, 'n')},
        {std::wstring(40, L'n'), std::string(39, 'n')},  // fills the field with no terminator
        {L"Caf\u00E9", "Caf\xE9"},
    };
    for (const auto& c : cases) {
        // The narrow field needs one place for its terminator, so 39 characters survive whole and
        // of 40 the last is dropped.
        const LOGCONTEXTA narrow = NarrowLogContext(WideRecord(c.wide));
        EXPECT_EQ(std::string(narrow.lcName), c.narrow);
        EXPECT_EQ(narrow.lcOptions, 0x8005u);
        EXPECT_EQ(narrow.lcPktData, 0x1FFFu);
        EXPECT_EQ(narrow.lcSysSensY, 0x10000u);
    }
}

TEST(WideContext, AnswerIsCopiedBackOnlyOnSuccess)
{
    for (const BOOL result : {FALSE, TRUE}) {
        LOGCONTEXTW caller = WideRecord(L"Before");
        // The operation works on the ANSI copy. With FALSE its changes must stay there, and the
        // caller keeps "Before" and the extent of 0 that WideRecord left.
        const BOOL returned = WithNarrowLogContext<BOOL>(&caller, [&](LPLOGCONTEXTA record) {
            std::memset(record->lcName, 0, sizeof record->lcName);
            std::strcpy(record->lcName, "After");
            record->lcOutExtX = 1920;
            return result;
        });
        EXPECT_EQ(returned, result);
        EXPECT_EQ(std::wstring(caller.lcName), result ? L"After" : L"Before");
        EXPECT_EQ(caller.lcOutExtX, result ? 1920 : 0);
        EXPECT_EQ(caller.lcOptions, 0x8005u);
    }
}

TEST(WideContext, NullRecordReachesTheOperationAsNull)
{
    // Starts false and is set only inside the operation, so the test also fails if a null record
    // makes the call skip the operation.
    bool sawNull = false;
    WithNarrowLogContext<BOOL>(nullptr, [&](LPLOGCONTEXTA record) {
        sawNull = record == nullptr;
        return FALSE;
    });
    EXPECT_TRUE(sawNull);
}

TEST(WideContext, FullAnsiNameComesBackTerminated)
{
    LOGCONTEXTA narrow = {};
    std::memset(narrow.lcName, 'a', sizeof narrow.lcName);
    LOGCONTEXTW wide = {};
    // Filled with a character that is not zero, so that the terminator found after the 39 letters
    // can only have been written by the conversion.
    std::fill(std::begin(wide.lcName), std::end(wide.lcName), L'x');
    WidenLogContextInto(narrow, wide);
    EXPECT_EQ(std::wstring(wide.lcName), std::wstring(39, L'a'));
}

}  // namespace
}  // namespace qor
