// Runs a program as a debugger does and collects what it writes to the debugger output.
#pragma once

#include <string>
#include <vector>

namespace qor::test {

struct DebugRun {
    unsigned long exitCode = 0xFFFFFFFF;
    std::vector<std::string> debugStrings;  // in the order written, as the narrow text received
    std::string output;                     // what the program wrote to its standard output
};

// Starts commandLine under the debug API, with no input, and waits for it to end.
DebugRun RunUnderDebugger(const std::wstring& commandLine);

}  // namespace qor::test
