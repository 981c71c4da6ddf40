/*
 * Starts a child under the debug API, drains its output first, and collects the exit code and
 * debugger strings after that.
 */
#include "tests/support/debug_run.h"

#include <stdexcept>

#include "tests/support/child_process.h"

namespace qor::test {

DebugRun RunUnderDebugger(const std::wstring& commandLine)
{
    ChildProcess child(commandLine, true);
    child.CloseInput();
    DebugRun run;
    try {
        // Has no exit of its own: an exception from ReadLine ends it.
        for (;;)
            run.output += child.ReadLine(60000) + "\n";
    } catch (const std::runtime_error&) {
        // The output ends with the program.
    }
    run.exitCode = child.WaitForExit(60000);
    run.debugStrings = child.DebugStrings();
    return run;
}

}  // namespace qor::test
