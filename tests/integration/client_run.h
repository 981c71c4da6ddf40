// Runs frame_client.exe (beside the test program) under the debug API and parses the
// "name value" lines it prints.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/debug_run.h"

namespace qor::test {

struct ClientRun {
    DebugRun run;
    std::map<std::string, std::string> values;

    unsigned long Number(const std::string& name) const;
    const std::string& Text(const std::string& name) const;
};

ClientRun RunFrameClient(const std::string& scenario);

}  // namespace qor::test
