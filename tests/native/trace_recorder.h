// Native builds have no debugger output: this recorder stands in for the trace output stage,
// so tests can assert the trace lines a module writes.
#pragma once

#include <string>
#include <vector>

namespace qor::test {

// Every line written since the last call, as UTF-8; clears the record.
std::vector<std::string> TakeTraceLines();

// Switches "TraceToDebugOut" on for the lifetime of the scope.
class ScopedDebugTrace {
public:
    ScopedDebugTrace();
    ~ScopedDebugTrace();
};

}  // namespace qor::test
