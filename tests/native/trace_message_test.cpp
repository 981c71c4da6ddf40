/*
 * Checks the text that reaches the trace output, from the formatting calls down to the prefix of a
 * line. The tests read the lines back with TakeTraceLines, which also empties the record; those
 * that trace call it first, so that lines of earlier tests do not count.
 */
#include <gtest/gtest.h>

#include <string>

#include "diag/trace.h"
#include "diag/trace_prefix.h"
#include "tests/native/trace_recorder.h"

namespace {

using qor::test::TakeTraceLines;

TEST(TraceMessage, FormatsWithTheRuntimeConversionsAndAddsNoLineEnd)
{
    TakeTraceLines();
    TraceMessage("Wintab %d.%d.%d.%d  Driver %d.%d.%d.%d\r\n", 7, 5, 1, 43, 7, 5, 2, 0);
    // The same -1 is passed twice, shown as -1 by %i and as 0xFFFFFFFF by %X.
    TraceMessage("(%s)%s result_I(%i,0x%X) threadID_I(%lu), 0x%x, 0x%x\n", "Kestrel_Slate",
                 "WTPacket", -1, -1, 12ul, 0x10001u, 5u);
    TraceMessage("100%% done");
    EXPECT_EQ(TakeTraceLines(),
              (std::vector<std::string>{
                  "Wintab 7.5.1.43  Driver 7.5.2.0\r\n",
                  "(Kestrel_Slate)WTPacket result_I(-1,0xFFFFFFFF) threadID_I(12), 0x10001, 0x5\n",
                  "100% done"}));
}

TEST(TraceMessage, LongLinesAreFormattedAtTheirFullLength)
{
    TakeTraceLines();
    const std::string longText(5000, 'x');
    TraceMessage("%s|", longText.c_str());
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{longText + "|"});
}

TEST(TraceText, WritesConversionsUnchanged)
{
    TakeTraceLines();
    // The text is data and not a format, so %s and %i must come out as written although no
    // arguments are given.
    TraceText("lcName: %s %i 100%\n");
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"lcName: %s %i 100%\n"});
}

TEST(TraceText, InvalidUtf8BecomesReplacementCharacters)
{
    TakeTraceLines();
    TraceText("bad \xFF byte");
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"bad \xEF\xBF\xBD byte"});
}

TEST(TraceDebug, FormatsNothingWhileTheSwitchIsOff)
{
    TakeTraceLines();
    int formatted = 0;
    // Counts how often the macro evaluates its arguments. With the switch off that must be zero,
    // and "on 1" then shows that the second call was the first to evaluate them.
    const auto count = [&] { return ++formatted; };
    TRACE_DEBUG("off %d\r\n", count());
    EXPECT_EQ(formatted, 0);
    {
        qor::test::ScopedDebugTrace on;
        TRACE_DEBUG("on %d\r\n", count());
    }
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"on 1\r\n"});
}

TEST(TracePrefix, PadsTimeAndIdsAndWritesLongIdsInFull)
{
    struct Case {
        qor::TraceClock time;
        uint32_t process, thread;
        const char* expected;
    };
    // The padding widths are minimums: process 7 becomes 00007, while 1234567 and the largest
    // 32-bit thread id are written in full.
    const Case cases[] = {
        {{14, 3, 9, 45}, 7, 12, "14:03:09.045 -- 00007/00012 -- "},
        {{9, 5, 3, 7}, 4312, 188, "09:05:03.007 -- 04312/00188 -- "},
        {{23, 59, 59, 999}, 1234567, 4294967295u, "23:59:59.999 -- 1234567/4294967295 -- "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qor::FormatTracePrefix(c.time, c.process, c.thread), c.expected);
}

}  // namespace
