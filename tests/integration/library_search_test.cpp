// Where the localisation library is looked for: a copy of l10n_box_client.exe in a scratch
// directory laid out the ways the library may lie beside an application, run under the debug
// API, its box found and closed, its trace lines read from the debugger output.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>

#include "tests/integration/l10n/test_library_texts.h"
#include "tests/support/child_process.h"
#include "tests/support/message_boxes.h"
#include "tests/support/scratch.h"

namespace qor::test {
namespace {

using namespace l10n;

constexpr DWORD kCodeRanInLocalisationLibrary = 0xC0DE;
constexpr const wchar_t* kLibrary = L"OrvelaI18nQor.dll";

struct Placement {
    const wchar_t* path;  // under the scratch root; the application lies in "app"
    bool isLibrary;       // else a file of the same name that is no image at all
};

struct SearchCase {
    const char* name;
    std::vector<Placement> files;
    size_t failedLoadsPerSource;  // traced ones: the third candidate's failure is not
    std::wstring title;
    std::wstring text;
};

const std::regex kFailedLoad("Couldn't Load OrvelaI18n 0x[1-9a-f][0-9a-f]*\r\n");

void Place(const ScratchDirectory& scratch, const Placement& file)
{
    const std::wstring path = scratch.Path(file.path);
    CreateDirectoryW(path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
    if (file.isLibrary) {
        ASSERT_TRUE(CopyFileW(SiblingProgram(kLibrary).c_str(), path.c_str(), FALSE));
        return;
    }
    const HANDLE created = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(created, INVALID_HANDLE_VALUE);
    const char junk[] = "not a library";
    DWORD written = 0;
    WriteFile(created, junk, sizeof junk, &written, nullptr);
    CloseHandle(created);
}

TEST(LocalisationLibrarySearch, BesideThenIn32ThenThe64SiblingEachFailureTraced)
{
    const SearchCase cases[] = {
        {"beside the application", {{L"app\\OrvelaI18nQor.dll", true}}, 0, kNeutralVersionTitle, kNeutralVersionText},
        {"in its 32 subdirectory", {{L"app\\32\\OrvelaI18nQor.dll", true}}, 1, kNeutralVersionTitle, kNeutralVersionText},
        {"in the 64 sibling directory", {{L"app64\\OrvelaI18NxQor.dll", true}}, 2, kNeutralVersionTitle,
         kNeutralVersionText},
        {"a file that is no image beside it",
         {{L"app\\OrvelaI18nQor.dll", false}, {L"app\\32\\OrvelaI18nQor.dll", true}},
         1,
         kNeutralVersionTitle,
         kNeutralVersionText},
        {"nowhere: the box has empty texts", {}, 2, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory scratch;
        CreateDirectoryW(scratch.Path(L"app").c_str(), nullptr);
        const std::wstring client = scratch.Path(L"app\\l10n_box_client.exe");
        ASSERT_TRUE(CopyFileW(SiblingProgram(L"l10n_box_client.exe").c_str(), client.c_str(), FALSE));
        for (const auto& file : c.files)
            ASSERT_NO_FATAL_FAILURE(Place(scratch, file));

        ChildProcess child(L"\"" + client + L"\" 4000 4001", true);
        MessageBoxWatch watch(child.Id());
        const DWORD exitCode = child.WaitForExit();
        const auto boxes = watch.Stop();

        EXPECT_EQ(exitCode, 0u) << (exitCode == kCodeRanInLocalisationLibrary ? "the library's code ran" : "");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, c.title);
        EXPECT_EQ(boxes[0].text, c.text);
        // The neutral and the user-interface source each search on their own.
        const auto lines = child.DebugStrings();
        EXPECT_EQ(lines.size(), 2 * c.failedLoadsPerSource);
        for (const auto& line : lines)
            EXPECT_TRUE(std::regex_match(line, kFailedLoad)) << line;
    }
}

}  // namespace
}  // namespace qor::test
