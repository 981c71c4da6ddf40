// The trace file and the dump file as a loaded library writes them.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>

#include "tests/integration/client_run.h"
#include "tests/integration/expected_calls.h"
#include "tests/support/scratch.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

// The process id goes straight onto the configured base with no separator, so base "wintab" and
// process 1234 give "wintab1234.txt". The id is known only once the client has run.
std::wstring TraceFileOf(const std::wstring& base, const ClientRun& client)
{
    return base + std::to_wstring(client.Number("pid")) + L".txt";
}

// Puts a "\r" before every "\n", even where one already stands: "a\r\n" becomes "a\r\r\n" and a
// bare "\n" becomes "\r\n". This is what a text-mode stream does on Windows, and why the literals
// for file contents below end in "\r\r\n".
std::string InFileForm(const std::string& line)
{
    std::string text;
    for (char c : line) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

// Splits a trace file into its lines' texts, checking each prefix on the way: the time, then
// the process and the thread that wrote the line, at least five digits each.
std::vector<std::string> TraceFileTexts(const std::string& file, const ClientRun& client)
{
    // Groups 5 and 6 are the process and the thread, as in "12:34:56.789 -- 01234/05678 -- ".
    static const std::regex prefix(R"((\d\d):(\d\d):(\d\d)\.(\d\d\d) -- (\d{5,})/(\d{5,}) -- )");
    std::vector<std::string> texts;
    auto begin = std::sregex_iterator(file.begin(), file.end(), prefix);
    const auto end = std::sregex_iterator();
    for (auto match = begin; match != end; ++match) {
        EXPECT_LT(std::stoi((*match)[1]), 24);
        EXPECT_LT(std::stoi((*match)[2]), 60);
        // std::stoul reads base 10 by default, so an id padded with zeros, such as 00123, still
        // compares as 123.
        EXPECT_EQ(std::stoul((*match)[5]), client.Number("pid"));
        const auto next = std::next(match);
        // A text runs from the end of its prefix to the start of the next one, not to a line
        // break, so it keeps its terminator and a record with line breaks inside stays in one
        // piece. With a 31-character prefix at 0 and the next at 60, the text is characters 31 to
        // 59.
        const size_t textBegin = match->position() + match->length();
        const size_t textEnd = next == end ? file.size() : static_cast<size_t>(next->position());
        std::string text = file.substr(textBegin, textEnd - textBegin);
        const unsigned long thread = std::stoul((*match)[6]);
        if (!client.values.count("main")) {
            texts.push_back(std::move(text));
            continue;  // written by threads the client does not name
        }
        const bool fromWorker = client.values.count("worker") &&
                                text.find("threadID_I(" + client.Text("worker") + ")") != std::string::npos;
        // A diagnostic line does not name its thread: the worker's call writes one too.
        const bool named = text.find("threadID_I(") != std::string::npos;
        // A text that names a thread, or a client without a worker, leaves just one right writer;
        // otherwise either thread will do.
        if (named || !client.values.count("worker"))
            EXPECT_EQ(thread, fromWorker ? client.Number("worker") : client.Number("main")) << text;
        else
            EXPECT_TRUE(thread == client.Number("main") || thread == client.Number("worker")) << text;
        // The move has to come last, because the failure messages above still print the text.
        texts.push_back(std::move(text));
    }
    // Without a prefix the loop never runs, so a file of unprefixed text would look like an empty
    // one unless checked here. Likewise, text ahead of the first prefix belongs to no match and
    // would be dropped unnoticed.
    if (begin == end)
        EXPECT_TRUE(file.empty()) << file;
    else
        EXPECT_EQ(begin->position(), 0) << "the file starts with a prefix";
    return texts;
}

std::vector<std::string> InFileForm(const std::vector<std::string>& lines)
{
    std::vector<std::string> texts;
    for (const auto& line : lines)
        texts.push_back(InFileForm(line));
    return texts;
}

TEST(TraceFile, HoldsEveryLineBehindItsPrefixNamedForTheProcess)
{
    ScratchDirectory scratch;
    const std::wstring base = scratch.Path(L"wintab");
    ScopedSettings settings;
    settings.String(L"TraceFileName", base).Dword(L"TraceToDebugOut", 1).Dword(L"SendDebugReport", 1);
    // The settings have to be in place before the client starts, and the expected lines are built
    // afterwards from what it reported.
    const ClientRun client = RunFrameClient("calls");
    const std::wstring file = TraceFileOf(base, client);

    std::vector<std::string> expected = {"Sending trace to file " + Narrow(file) + "\r\n"};
    // Dump lines are left out because this test sets no LogDataFile.
    for (auto& line : Select(ExpectedCallsOutput(client), {LineKind::CallResult, LineKind::Diagnostic}))
        expected.push_back(line);
    EXPECT_EQ(client.run.debugStrings, expected);
    EXPECT_EQ(TraceFileTexts(ReadWholeFile(file), client), InFileForm(expected));
}

// With TraceToDebugOut unset, the diagnostic lines and the "Sending trace to file" announcement
// are absent from both outputs, while call results and dump records still reach both. LogDataFile
// is "-" here, which sends the dump records down the trace path instead of to a file of their own.
TEST(TraceFile, WithoutTheDebugSwitchHoldsOnlyLinesThatDoNotAskForIt)
{
    ScratchDirectory scratch;
    const std::wstring base = scratch.Path(L"wintab");
    ScopedSettings settings;
    settings.String(L"TraceFileName", base).Dword(L"SendDebugReport", 1).String(L"LogDataFile", L"-");
    const ClientRun client = RunFrameClient("calls");
    const auto expected = Select(ExpectedCallsOutput(client), {LineKind::CallResult, LineKind::Dump});
    EXPECT_EQ(client.run.debugStrings, expected);
    EXPECT_EQ(TraceFileTexts(ReadWholeFile(TraceFileOf(base, client)), client), InFileForm(expected));
}

TEST(TraceFile, EachProcessWritesItsOwnFile)
{
    ScratchDirectory scratch;
    const std::wstring base = scratch.Path(L"shared");
    ScopedSettings settings;
    settings.String(L"TraceFileName", base).Dword(L"TraceToDebugOut", 1);
    const ClientRun first = RunFrameClient("calls");
    const ClientRun second = RunFrameClient("calls");
    // Equal ids would give both runs the same file name, and the checks below would then show
    // nothing about separate files.
    ASSERT_NE(first.Number("pid"), second.Number("pid"));
    for (const ClientRun* client : {&first, &second}) {
        const auto texts = TraceFileTexts(ReadWholeFile(TraceFileOf(base, *client)), *client);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), "Sending trace to file " + Narrow(TraceFileOf(base, *client)) + "\r\r\n");
    }
}

TEST(TraceFile, AnUnopenableFileLeavesTheDebuggerOutputAndIsRetriedWithEveryLine)
{
    ScratchDirectory scratch;
    // The directory is deliberately not created here: the client gets its path and reports in
    // "created" that it made it partway through its run.
    const std::wstring directory = scratch.Path(L"later");
    const std::wstring base = directory + L"\\wintab";
    ScopedSettings settings;
    settings.String(L"TraceFileName", base).Dword(L"TraceToDebugOut", 1);
    const ClientRun client = RunFrameClient("retry \"" + Narrow(directory) + "\"");
    ASSERT_EQ(client.Number("created"), 1u);
    const std::wstring file = TraceFileOf(base, client);
    EXPECT_EQ(client.run.debugStrings,
              (std::vector<std::string>{"Sending trace to file " + Narrow(file) + "\r\n",
                                        "OrvelaExtHook - Disabled\r\n", "OrvelaExtHook - Disabled\r\n"}));
    // Of the three lines the debugger saw, the file holds just the last. Lines traced while it
    // could not be opened are not written later.
    EXPECT_EQ(TraceFileTexts(ReadWholeFile(file), client),
              std::vector<std::string>{"OrvelaExtHook - Disabled\r\r\n"});
}

// A character the file's code page cannot hold is stored as "?", and the lines after it still
// arrive. Wine's code page under the test's locale is 1252, which holds the accent but not the
// Chinese characters.
TEST(TraceFile, UnrepresentableCharactersDoNotStopLaterLines)
{
    ASSERT_EQ(GetACP(), 1252u) << "this test needs a code page that is not UTF-8";
    ScratchDirectory scratch;
    const std::wstring base = scratch.Path(L"trace-\u4E2D\u6587-\u00E9");
    ScopedSettings settings;
    settings.String(L"TraceFileName", base).Dword(L"TraceToDebugOut", 1);
    const ClientRun client = RunFrameClient("calls");
    const std::wstring file = TraceFileOf(base, client);
    // The file's name keeps the Chinese characters; just the text inside it is narrowed to the
    // code page.
    ASSERT_TRUE(FileExists(file));
    // The scratch directory's own path is plain ASCII.
    const std::string stored = "Sending trace to file " + Narrow(scratch.Root()) + "\\trace-?\?-\xE9" +
                               std::to_string(client.Number("pid")) + ".txt\r\r\n";
    const auto texts = TraceFileTexts(ReadWholeFile(file), client);
    ASSERT_EQ(texts.size(), 1 + Select(ExpectedCallsOutput(client), {LineKind::Diagnostic}).size());
    EXPECT_EQ(texts.front(), stored);
    EXPECT_EQ(texts.back(), "OrvEvent - NULL event_IO\r\r\n");
}

TEST(TraceFile, LinesOfThreadsTracingAtOnceStayWhole)
{
    ScratchDirectory scratch;
    const std::wstring base = scratch.Path(L"parallel");
    ScopedSettings settings;
    settings.String(L"TraceFileName", base).Dword(L"TraceToDebugOut", 1);
    const ClientRun client = RunFrameClient("parallel");
    const auto texts = TraceFileTexts(ReadWholeFile(TraceFileOf(base, client)), client);
    // The announcement and 800 traced lines make 801 texts, so a lost or extra line shows here. A
    // torn line shows in the loop, which starts at 1 to pass over the announcement.
    ASSERT_EQ(texts.size(), 1u + 4 * 200);
    for (size_t i = 1; i < texts.size(); ++i)
        ASSERT_EQ(texts[i], "OrvelaExtHook - Disabled\r\r\n") << "line " << i;
}

TEST(DumpFile, RecordsAreAppendedAsPlainLinesAndNothingReachesTheDebugger)
{
    ScratchDirectory scratch;
    const std::wstring file = scratch.Path(L"calls.log");
    ScopedSettings settings;
    settings.String(L"LogDataFile", file);
    const ClientRun first = RunFrameClient("calls");
    const ClientRun second = RunFrameClient("calls");
    EXPECT_TRUE(first.run.debugStrings.empty());
    // The dump file's name carries no process id, so both runs share it, and the second must add
    // to the first's records without replacing them.
    EXPECT_EQ(ReadWholeFile(file),
              DumpFileText(ExpectedCallsOutput(first)) + DumpFileText(ExpectedCallsOutput(second)));
}

TEST(DumpFile, AnUnopenableFileSkipsEachRecordWithATraceLine)
{
    ScratchDirectory scratch;
    // The "missing" directory does not exist, hence error 3, ERROR_PATH_NOT_FOUND, in the expected
    // lines.
    const std::wstring file = scratch.Path(L"missing\\calls.log");
    ScopedSettings settings;
    settings.String(L"LogDataFile", file).Dword(L"TraceToDebugOut", 1);
    const ClientRun client = RunFrameClient("calls");
    std::vector<std::string> expected;
    // One record can span several dump lines, so just the line that opens a record, tested with
    // rfind at position 0, becomes an error line. Walking the calls in order keeps errors and
    // diagnostics interleaved as they were written.
    for (const auto& line : ExpectedCallsOutput(client)) {
        if (line.kind == LineKind::Diagnostic)
            expected.push_back(line.text);
        else if (line.kind == LineKind::Dump && line.text.rfind("\n(Kestrel_Slate)Function", 0) == 0)
            expected.push_back("Could not open file. (" + Narrow(file) + ") Error (3)\r\n");
    }
    EXPECT_EQ(client.run.debugStrings, expected);
    EXPECT_FALSE(FileExists(file));
}

}  // namespace
}  // namespace qor::test
