/*
 * Collects each line given to WriteTraceLine as UTF-8 in one global list, which TakeTraceLines
 * hands over by swapping it with an empty one.
 */
#include "tests/native/trace_recorder.h"

#include "diag/text_encoding.h"
#include "diag/trace.h"

namespace {
std::vector<std::string> g_lines;
}

void WriteTraceLine(std::u16string_view text) { g_lines.push_back(qor::Utf16ToUtf8(text)); }

namespace qor::test {

std::vector<std::string> TakeTraceLines()
{
    std::vector<std::string> lines;
    lines.swap(g_lines);
    return lines;
}

ScopedDebugTrace::ScopedDebugTrace() { SetDebugTraceOn(true); }
ScopedDebugTrace::~ScopedDebugTrace() { SetDebugTraceOn(false); }

}  // namespace qor::test
