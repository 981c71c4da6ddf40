// What the service does for one request in this process, with no channel and no waiting: the
// model's own answer, and the whole step an exchange thread takes from the request image in the
// data area to the answer image there.
#pragma once

#include <optional>
#include <vector>

namespace qor::bench {

struct InProcessCost {
    const char* key;
    const char* what;
    double modelNs;  // the model's Handle alone
    double stepNs;   // image in, dispatch, model, answer image out, log
};

// One entry per typical request; nothing when one of them is not answered with success.
std::optional<std::vector<InProcessCost>> MeasureInProcess();

}  // namespace qor::bench
