// What frame_client's "calls" scenario must make the library write, line by line, for each kind
// of output: call-result lines, diagnostic lines and call-record dump lines.
#pragma once

#include <string>
#include <vector>

#include "tests/integration/client_run.h"

namespace qor::test {

enum class LineKind { CallResult, Diagnostic, Dump };

struct ExpectedLine {
    LineKind kind;
    std::string text;
};

std::vector<ExpectedLine> ExpectedCallsOutput(const ClientRun& client);

// The lines of the kinds asked for, in order.
std::vector<std::string> Select(const std::vector<ExpectedLine>& lines,
                                std::initializer_list<LineKind> kinds);

// The dump lines joined as the dump file holds them.
std::string DumpFileText(const std::vector<ExpectedLine>& lines);

}  // namespace qor::test
