// tablet_canvas as an application would run it: its context open on its window through the DLL,
// tablet-sim.exe plays the shipped signature.txt, and the PNG it saves must show that stroke.
// The picture is compared with the script itself, sampled as tablet-sim plays it, mapped into
// the picture as the whole-tablet context maps it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "service/sim/stroke_script.h"
#include "tests/integration/canvas_picture.h"
#include "tests/integration/link_processes.h"
#include "tests/support/settings_registry.h"
#include "tools/canvas/ink.h"

namespace qor::test {
namespace {

// The built-in tablet: positions per axis (axMax − axMin + 1), its pressure maximum and its
// packet period in milliseconds (200 a second).
constexpr double kTabletWidth = 44705, kTabletHeight = 27941;
constexpr unsigned kMaximumPressure = 8191;
constexpr unsigned kPeriod = 5;

struct Point {
    double x, y;
    unsigned pressure;
};

// The readings tablet-sim plays while the pen presses, in picture pixels (the tablet's y runs
// down, as the picture's).
std::vector<Point> PressedStroke(const sim::StrokeScript& script, int width, int height)
{
    std::vector<Point> points;
    for (std::uint32_t at = 0; at <= script.keys.back().at; at += kPeriod) {
        const service::PenSample sample = sim::SampleAt(script, at);
        if (sample.pressure > 0 && sample.inProximity)
            points.push_back({sample.x * width / kTabletWidth, sample.y * height / kTabletHeight, sample.pressure});
    }
    return points;
}

struct Box {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    void Take(double x, double y, double margin)
    {
        left = std::min(left, x - margin), right = std::max(right, x + margin);
        top = std::min(top, y - margin), bottom = std::max(bottom, y + margin);
    }
};

class Canvas : public ::testing::Test {
protected:
    ScopedSettings m_settings;
    ScratchDirectory m_scratch;
};

TEST_F(Canvas, DrawsThePlayedSignature)
{
    TabletSim sim;
    const std::wstring png = m_scratch.Path(L"signature.png");
    ChildProcess canvas(L"\"" + SiblingProgram(L"tablet_canvas.exe") + L"\" --save \"" + png + L"\" --exit-after 1",
                        false);
    ASSERT_EQ(canvas.ReadLine(), "context open");
    const std::wstring scriptPath = ProgramDirectory() + L"\\strokes\\signature.txt";
    const auto parsed = sim::ParseStroke(ReadWholeFile(scriptPath));
    ASSERT_TRUE(std::holds_alternative<sim::StrokeScript>(parsed)) << std::get<std::string>(parsed);
    const sim::StrokeScript& script = std::get<sim::StrokeScript>(parsed);
    ASSERT_EQ(sim.Command("play " + Narrow(scriptPath)), "ok " + std::to_string(script.keys.back().at / kPeriod + 1));

    const std::string received = canvas.ReadLine();
    EXPECT_EQ(canvas.ReadLine(), "packets lost: 0");
    const std::string pressures = canvas.ReadLine();
    EXPECT_EQ(canvas.ReadLine(), "png: " + Narrow(png));
    EXPECT_EQ(canvas.WaitForExit(), 0u);

    const std::string bytes = ReadWholeFile(png);
    const auto [width, height] = PngHeaderSize(bytes);
    ASSERT_GT(width, 0) << "a PNG signature and IHDR";
    const Picture picture = DecodePicture(png);
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);

    const std::vector<Point> stroke = PressedStroke(script, width, height);
    ASSERT_GT(stroke.size(), 100u);
    // Every pressed reading is a packet, and so is the lift that ends the stroke.
    EXPECT_GE(std::stoul(received.substr(received.find(':') + 1)), stroke.size() + 1) << received;
    unsigned highest = 0;
    for (const Point& point : stroke)
        highest = std::max(highest, point.pressure);
    EXPECT_EQ(pressures, "pressure range: 0 to " + std::to_string(highest)) << "from the hover before the touch";

    // Where ink should be: each segment at the width of its two ends' mean pressure, round at the
    // ends; how much: its length times that width.
    Box expected;
    double area = 0;
    for (size_t i = 1; i < stroke.size(); ++i) {
        const Point& from = stroke[i - 1];
        const Point& to = stroke[i];
        const double lineWidth = canvas::LineWidth((from.pressure + to.pressure) / 2, kMaximumPressure);
        expected.Take(from.x, from.y, lineWidth / 2);
        expected.Take(to.x, to.y, lineWidth / 2);
        area += std::hypot(to.x - from.x, to.y - from.y) * lineWidth;
    }
    Box drawn;
    double ink = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ink += picture.At(x, y);
            if (picture.At(x, y) > 0)
                drawn.Take(x + 0.5, y + 0.5, 0.5);
        }
    }
    // Antialiasing tints the pixels an edge passes through, up to a pixel beyond it; a mapping
    // off by one part in a hundred would already move the right edge by five.
    constexpr double kEdge = 1.5;
    EXPECT_NEAR(drawn.left, expected.left, kEdge);
    EXPECT_NEAR(drawn.right, expected.right, kEdge);
    EXPECT_NEAR(drawn.top, expected.top, kEdge);
    EXPECT_NEAR(drawn.bottom, expected.bottom, kEdge);
    // Where the stroke crosses itself and where its loops turn tighter than half its width, ink
    // overlaps and covers less than length × width (about an eighth less for this signature);
    // antialiasing only spreads an edge's coverage, and the two round ends add under a hundredth.
    // A width that ignored the pressure (all thinnest, or all thickest) would be off by a factor
    // of 1.7 or more.
    const double ratio = ink / area;
    EXPECT_GT(ratio, 0.8) << "ink " << ink << " against " << area << " pixels of stroke";
    EXPECT_LT(ratio, 1.02) << "ink " << ink << " against " << area << " pixels of stroke";
}

}  // namespace
}  // namespace qor::test
