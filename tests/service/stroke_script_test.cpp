// Stroke scripts: what a line may say, and the reading between two lines.
#include <gtest/gtest.h>

#include <variant>

#include "service/sim/stroke_script.h"

namespace qor::test {
namespace {

using sim::ParseStroke;
using sim::SampleAt;
using sim::StrokeScript;

TEST(StrokeScript, RefusesWhatIsNoReadingAndNamesTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "the script has no readings"},
        {"# only a comment\n\n", "the script has no readings"},
        {"x=5\n", "line 1: a line starts with its time in milliseconds"},
        {"0 x=1\n10 y=2\n5 x=3\n", "line 3: time 5 is before the line above"},
        {"0 x=1\n\n7 pressure=-1\n", "line 3: cannot take pressure=-1"},
        {"0 cursor=6\n", "line 1: cannot take cursor=6"},
        {"0 tilt=3\n", "line 1: cannot take tilt=3"},
        {"0 x 5\n", "line 1: cannot take x"},
    };
    for (const auto& entry : cases) {
        const auto parsed = ParseStroke(entry.text);
        // Stops the test here, because std::get on the other alternative would throw instead of
        // showing which text was accepted.
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << entry.text;
        EXPECT_EQ(std::get<std::string>(parsed), entry.error) << entry.text;
    }
}

TEST(StrokeScript, ReadingsMoveInStraightLinesAndChangeTheRestAtTheLaterLine)
{
    // Mixes comment lines, trailing comments and \r\n line ends. The comment line makes no key, so
    // the five lines give four keys, two of them at time 100.
    const auto parsed = ParseStroke("# stroke\r\n"
                                    "0   tablet=3 cursor=2 x=100 y=-100 pressure=0 azimuth=0x100   # down\r\n"
                                    "100 x=200 y=100 pressure=1000 buttons=1\r\n"
                                    "100 buttons=3\r\n"
                                    "200 out\r\n");
    ASSERT_TRUE(std::holds_alternative<StrokeScript>(parsed)) << std::get<std::string>(parsed);
    const StrokeScript& script = std::get<StrokeScript>(parsed);
    ASSERT_EQ(script.keys.size(), 4u);

    // A quarter of the way from 0 to 100 ms: x is 100 + 100 * 25 / 100 = 125, y is -100 + 200 * 25
    // / 100 = -50 and pressure is 250.
    const service::PenSample quarter = SampleAt(script, 25);
    EXPECT_EQ(quarter.tablet, 3);
    EXPECT_EQ(quarter.slot, 2);
    EXPECT_EQ(quarter.x, 125);
    EXPECT_EQ(quarter.y, -50);
    EXPECT_EQ(quarter.pressure, 250u);
    EXPECT_EQ(quarter.azimuth, 0x100);
    EXPECT_EQ(quarter.buttons, 0u) << "the buttons change at the later line";
    EXPECT_TRUE(quarter.inProximity);

    EXPECT_EQ(SampleAt(script, 100).buttons, 3u) << "the last line of the same time";
    const service::PenSample leaving = SampleAt(script, 150);
    EXPECT_EQ(leaving.x, 200) << "a line keeps what the lines before it said";
    EXPECT_TRUE(leaving.inProximity);
    EXPECT_FALSE(SampleAt(script, 200).inProximity);
    EXPECT_FALSE(SampleAt(script, 999).inProximity) << "after the last line, the last";
    EXPECT_EQ(SampleAt(script, 0).x, 100);
}

TEST(StrokeScript, ReadingsBetweenTheFarthestLinesStayOnTheStraightLine)
{
    // The widest rise and fall the words can hold, over the longest time a script can hold.
    const auto parsed = ParseStroke("0          x=-2147483648 pressure=0          yaw=2147483647\n"
                                    "4294967295 x=2147483647  pressure=4294967295 yaw=-2147483648\n");
    ASSERT_TRUE(std::holds_alternative<StrokeScript>(parsed)) << std::get<std::string>(parsed);
    const StrokeScript& script = std::get<StrokeScript>(parsed);
    // Both spans are 4294967295, so values move by one per millisecond: x at 2147483648 is
    // -2147483648 + 2147483648 = 0. In the last row the span times the elapsed time is nearly
    // 2^64, too large for a signed 64-bit product, and a rounded result would miss the exact
    // neighbour of the end value.
    const struct {
        std::uint32_t at;
        std::int32_t x;
        std::uint32_t pressure;
        std::int32_t yaw;
    } cases[] = {
        {1, -2147483647, 1, 2147483646},
        {2147483648u, 0, 2147483648u, -1},
        {4294967294u, 2147483646, 4294967294u, -2147483647},
    };
    for (const auto& entry : cases) {
        const service::PenSample sample = SampleAt(script, entry.at);
        EXPECT_EQ(sample.x, entry.x) << entry.at;
        EXPECT_EQ(sample.pressure, entry.pressure) << entry.at;
        EXPECT_EQ(sample.yaw, entry.yaw) << entry.at;
    }
}

}  // namespace
}  // namespace qor::test
