// The frame's output in a real process that loads the DLL: which lines each registry setting
// switches on, byte for byte, as a debugger receives them.
#include <gtest/gtest.h>

#include <functional>

#include "tests/integration/client_run.h"
#include "tests/integration/expected_calls.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

using Kinds = std::initializer_list<LineKind>;

// One row of the table: settings runs on a new ScopedSettings before the client starts, and kinds
// names the lines the debugger must then receive. An empty kinds demands complete silence.
struct OutputCase {
    const char* name;
    std::function<void(ScopedSettings&)> settings;
    std::vector<LineKind> kinds;
};

TEST(FrameOutput, EachSettingSwitchesOnExactlyItsLines)
{
    const OutputCase cases[] = {
        {"nothing set", [](ScopedSettings&) {}, {}},
        {"call results only", [](ScopedSettings& s) { s.Dword(L"SendDebugReport", 1); },
         {LineKind::CallResult}},
        {"call results stored as text", [](ScopedSettings& s) { s.String(L"SendDebugReport", L"1"); }, {}},
        {"diagnostics only", [](ScopedSettings& s) { s.Dword(L"TraceToDebugOut", 7); },
         {LineKind::Diagnostic}},
        {"diagnostics stored as text", [](ScopedSettings& s) { s.String(L"TraceToDebugOut", L"1"); }, {}},
        {"switches set to zero",
         [](ScopedSettings& s) { s.Dword(L"TraceToDebugOut", 0).Dword(L"SendDebugReport", 0); }, {}},
        {"dump to the trace only", [](ScopedSettings& s) { s.String(L"LogDataFile", L"-"); },
         {LineKind::Dump}},
        {"dump name stored as a number", [](ScopedSettings& s) { s.Dword(L"LogDataFile", 45); }, {}},
        {"everything",
         [](ScopedSettings& s) {
             s.Dword(L"TraceToDebugOut", 1).Dword(L"SendDebugReport", 1).String(L"LogDataFile", L"-dump");
         },
         {LineKind::CallResult, LineKind::Diagnostic, LineKind::Dump}},
        // One set of values for both libraries: the 32-bit view's, also for the 64-bit one.
        {"everything, in the 64-bit view only",
         [](ScopedSettings& s) {
             constexpr RegistryView kView = RegistryView::SixtyFourBit;
             s.Dword(L"TraceToDebugOut", 1, kView)
                 .Dword(L"SendDebugReport", 1, kView)
                 .String(L"LogDataFile", L"-", kView);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedSettings settings;
        c.settings(settings);
        const ClientRun client = RunFrameClient("calls");
        ASSERT_EQ(client.run.exitCode, 0u) << client.run.output;
        std::vector<std::string> expected;
        for (const auto& line : ExpectedCallsOutput(client))
            if (std::find(c.kinds.begin(), c.kinds.end(), line.kind) != c.kinds.end())
                expected.push_back(line.text);
        EXPECT_EQ(client.run.debugStrings, expected);
    }
}

TEST(FrameOutput, FrameAnsweredFunctionsReturnTheirFailureValues)
{
    // No switch is set here: the return values must not depend on output being on.
    ScopedSettings settings;
    const ClientRun client = RunFrameClient("calls");
    EXPECT_EQ(client.Number("WTConfig"), 0u);
    EXPECT_EQ(client.Number("WTGetW"), 0u);
    EXPECT_EQ(client.Number("WTMgrPacketHookExA"), 0u);
    EXPECT_EQ(client.Number("OrvelaExtHook"), 0u);
    EXPECT_EQ(client.Number("OrvEvent"), 2304u);
}

// The client has no branch for "idle", so it loads the DLL, calls no export and frees it.
TEST(Lifecycle, LoadingAndUnloadingStartsNoThreadAndWritesNothing)
{
    ScopedSettings settings;
    // Both switches are on, otherwise an empty debugger output would prove nothing.
    settings.Dword(L"TraceToDebugOut", 1).Dword(L"SendDebugReport", 1);
    const ClientRun client = RunFrameClient("idle");
    EXPECT_EQ(client.run.exitCode, 0u);
    // The client counts before LoadLibrary and again just before FreeLibrary; the difference is
    // unsigned, so a drop would fail too.
    EXPECT_EQ(client.Number("threads-added"), 0u);
    EXPECT_EQ(client.Number("freed"), 1u);
    EXPECT_TRUE(client.run.debugStrings.empty());
}

}  // namespace
}  // namespace qor::test
