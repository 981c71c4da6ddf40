// tablet_report.exe against tablet-sim.exe: its text and JSON hold what each set-up file says
// about the tablets and their cursors; without a service or with a bad argument it fails with
// its exit code and a reason.
#include <windows.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "tests/integration/info_processes.h"
#include "tests/support/child_process.h"

namespace qor::test {
namespace {

// Runs the report program as a child process and compares its exit code and output lines with
// tables of expected values. The set-up table drives the JSON and the text tests, and the failure
// table drives the runs that must stop with a reason. Each run goes through one helper that
// gathers the whole output before anything is checked. Where a test needs a service, it creates
// the simulator first and keeps it in scope while the report runs.
struct Output {
    DWORD exitCode;
    std::vector<std::string> lines;
};

Output RunReport(const std::wstring& arguments)
{
    // The quotes keep a program path with spaces in one piece; the arguments follow unquoted, so
    // "--json extra" arrives as two.
    ChildProcess report(L"\"" + SiblingProgram(L"tablet_report.exe") + L"\" " + arguments, false);
    report.CloseInput();
    Output output{report.WaitForExit(), {}};
    // Once it has ended its output is complete: read until none is left.
    try {
        // The loop has no exit of its own: the std::runtime_error from ReadLine ends it, and the
        // lines gathered until then are kept, blank ones included.
        for (;;) {
            std::string line = report.ReadLine();
            // Expected values are compared up to the end of the line, so a carriage return left
            // there would make them differ.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            output.lines.push_back(line);
        }
    } catch (const std::runtime_error&) {
    }
    return output;
}

struct Cursor {
    // For example 19 is slot 1 of tablet 3 (3 × 6 + 1), and 43 is slot 1 of tablet 7 (7 × 6 + 1).
    unsigned number;
    // Compared exactly, so the two trailing spaces of "Eraser  " count.
    std::string name;
    unsigned buttons;
    // When false, the JSON must not hold a response curve for this cursor at all.
    bool pressureButton = true;  // and with it a response curve
};

struct Tablet {
    unsigned number;
    std::string name;
    int xMax, yMax;
    // Must be a whole number, since the text test casts it to int before comparing.
    double resolution;  // per centimetre, both axes
    // Top of the pressure range, which starts at 0, and also the value the response curve must end
    // on.
    int pressureMax;
    std::vector<Cursor> cursors;
};

struct Setup {
    const wchar_t* file;
    std::vector<Tablet> tablets;
};

// What each set-up file says, with cursor numbers of system ID × 6 + slot; a pen whose last
// control is an eraser counts the others, and its eraser is a cursor of its own.
const Setup kSetups[] = {
    {L"", {{0, "Orvela Qor Pen Tablet M", 44704, 27940, 2000, 8191,
            {{0, "Puck", 3, false}, {1, "Pressure Pen", 3}, {2, "Eraser  ", 1}}}}},
    {L"two-tablets.ini",
     {{3, "Orvela Qor Pen Tablet L", 62200, 46400, 2000, 8191, {{19, "Grip Pen", 2}, {20, "Eraser  ", 1}}},
      {7, "Orvela Qor Sketch S", 15200, 9500, 1000, 2047, {{43, "Sketch Pen", 2}}}}},
};

class Report : public ::testing::TestWithParam<Setup> {};

void ExpectAxis(const nlohmann::json& axis, int max, double resolution, const char* units)
{
    EXPECT_EQ(axis["min"], 0);
    EXPECT_EQ(axis["max"], max);
    EXPECT_EQ(axis["units"], units);
    EXPECT_EQ(axis["resolution"], resolution);
}

TEST_P(Report, JsonHoldsEveryTabletAndCursorOfTheSetup)
{
    TabletSim sim(SetupOption(GetParam().file));
    const Output output = RunReport(L"--json");
    // Stops here on a failed run, whose output need not be JSON and would make the parse throw.
    ASSERT_EQ(output.exitCode, 0u);
    std::string text;
    for (const std::string& line : output.lines)
        text += line + "\n";
    const auto report = nlohmann::json::parse(text);
    const auto& tablets = GetParam().tablets;
    EXPECT_EQ(report["interface"]["wintab_id"], "Orvela Qor Wintab");
    EXPECT_EQ(report["interface"]["spec_version"], 0x0104) << "a 16-bit item, Wintab 1.4";
    EXPECT_EQ(report["interface"]["devices"], tablets.size());
    // Checked against the report's own list, so the two must agree whatever number of extensions
    // there is.
    EXPECT_EQ(report["interface"]["extensions"], report["extensions"].size());
    EXPECT_EQ(report["versions"]["service"]["major"], 7);
    EXPECT_EQ(report["default_contexts"]["system"]["options"], 1) << "a system context";
    EXPECT_EQ(report["default_contexts"]["digitizing"]["name"], "Default context");
    // Fatal on a mismatch, because the loop below indexes both lists with the same position.
    ASSERT_EQ(report["devices"].size(), tablets.size());
    for (std::size_t t = 0; t < tablets.size(); ++t) {
        SCOPED_TRACE(tablets[t].name);
        const auto& device = report["devices"][t];
        // The number is not the position: with two-tablets.ini, position 0 holds tablet 3 and
        // position 1 tablet 7.
        EXPECT_EQ(device["number"], tablets[t].number);
        EXPECT_EQ(device["name"], tablets[t].name);
        ExpectAxis(device["x"], tablets[t].xMax, tablets[t].resolution, "centimeters");
        ExpectAxis(device["y"], tablets[t].yMax, tablets[t].resolution, "centimeters");
        ExpectAxis(device["normal_pressure"], tablets[t].pressureMax, 0, "none");
        const auto& cursors = tablets[t].cursors;
        ASSERT_EQ(device["cursors"].size(), cursors.size());
        for (std::size_t c = 0; c < cursors.size(); ++c) {
            const auto& cursor = device["cursors"][c];
            EXPECT_EQ(cursor["number"], cursors[c].number);
            EXPECT_EQ(cursor["name"], cursors[c].name);
            EXPECT_EQ(cursor["buttons"], cursors[c].buttons);
            EXPECT_EQ(cursor["button_names"].size(), cursors[c].buttons) << cursors[c].name;
            // Fatal, because the next check reads the last element of the curve.
            ASSERT_EQ(cursor.contains("normal_pressure_response"), cursors[c].pressureButton) << cursors[c].name;
            if (cursors[c].pressureButton)
                EXPECT_EQ(cursor["normal_pressure_response"].back(), tablets[t].pressureMax) << "a curve over the levels";
        }
    }
}

// True if some line, after its indentation, starts with the label and holds exactly the value
// after the spaces that follow. The label matches as a prefix, but the rest must match whole:
// "devices 2" does not pass for label "device" and value "2", since the rest is "s 2".
bool HasLine(const std::vector<std::string>& lines, const std::string& label, const std::string& value)
{
    for (const std::string& line : lines) {
        const auto start = line.find_first_not_of(' ');
        // The test for a blank line comes first, as compare throws when its start lies past the
        // end.
        if (start == std::string::npos || line.compare(start, label.size(), label) != 0)
            continue;
        const auto at = line.find_first_not_of(' ', start + label.size());
        if (at != std::string::npos && line.substr(at) == value)
            return true;
    }
    return false;
}

TEST_P(Report, TextHoldsEveryTabletAndCursorOfTheSetup)
{
    TabletSim sim(SetupOption(GetParam().file));
    const Output output = RunReport(L"");
    ASSERT_EQ(output.exitCode, 0u);
    EXPECT_TRUE(HasLine(output.lines, "tablet service", "running"));
    EXPECT_TRUE(HasLine(output.lines, "devices", std::to_string(GetParam().tablets.size())));
    EXPECT_TRUE(HasLine(output.lines, "spec version", "0x00000104"));
    for (const Tablet& tablet : GetParam().tablets) {
        SCOPED_TRACE(tablet.name);
        // The cast gives "2000", where std::to_string of the double would give "2000.000000".
        const std::string resolution = std::to_string(static_cast<int>(tablet.resolution));
        EXPECT_TRUE(HasLine(output.lines, "device", std::to_string(tablet.number)));
        EXPECT_TRUE(HasLine(output.lines, "name", tablet.name));
        // For the first tablet of the table this is "0 to 44704, 2000 lines per centimetre".
        EXPECT_TRUE(HasLine(output.lines, "x", "0 to " + std::to_string(tablet.xMax) + ", " + resolution +
                                                   " lines per centimetre"));
        EXPECT_TRUE(HasLine(output.lines, "y", "0 to " + std::to_string(tablet.yMax) + ", " + resolution +
                                                   " lines per centimetre"));
        // The value must end the line, so this also requires that no resolution follows the
        // pressure range.
        EXPECT_TRUE(HasLine(output.lines, "normal pressure", "0 to " + std::to_string(tablet.pressureMax)));
        for (const Cursor& cursor : tablet.cursors) {
            EXPECT_TRUE(HasLine(output.lines, "cursor", std::to_string(cursor.number)));
            EXPECT_TRUE(HasLine(output.lines, "name", cursor.name));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Setups, Report, ::testing::ValuesIn(kSetups));

// Angles and steps of a turn read as so many per circle.
TEST(ReportText, TurnsReadAsStepsPerCircle)
{
    TabletSim sim;
    const Output output = RunReport(L"");
    ASSERT_EQ(output.exitCode, 0u);
    // Three ranges share one line; 900 steps at 3600 per circle are a quarter turn, and the empty
    // third range has no "per circle" part.
    EXPECT_TRUE(HasLine(output.lines, "orientation",
                        "0 to 3599, 3600 per circle; 0 to 900, 3600 per circle; 0 to 0"));
    EXPECT_TRUE(HasLine(output.lines, "axes", "0 to 72, 72 per circle")) << "the dialwheels";
}

struct Failure {
    const wchar_t* arguments;
    // The bad-argument cases run with a service, so their exit code 2 cannot be confused with the
    // 1 of a missing service.
    bool withService;
    DWORD exitCode;
    const char* reason;
};

const Failure kFailures[] = {
    {L"", false, 1, "tablet_report: no tablet service answered"},
    {L"--json", false, 1, "tablet_report: no tablet service answered"},
    {L"--jsn", true, 2, "tablet_report: unknown argument; usage: tablet_report [--json]"},
    {L"--json extra", true, 2, "tablet_report: unknown argument; usage: tablet_report [--json]"},
};

class ReportFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(ReportFailure, ExitsWithItsCodeAndOneLineReason)
{
    // Optional, so that the simulator is created only for the cases that ask for it, yet lives
    // until the report has ended.
    std::optional<TabletSim> sim;
    if (GetParam().withService)
        sim.emplace();
    const Output output = RunReport(GetParam().arguments);
    EXPECT_EQ(output.exitCode, GetParam().exitCode);
    // Comparing whole vectors also fails on any extra line, before or after the reason.
    EXPECT_EQ(output.lines, std::vector<std::string>{GetParam().reason});
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportFailure, ::testing::ValuesIn(kFailures));

}  // namespace
}  // namespace qor::test
