// Key chains as the request log writes them: identifier/mode/value keys, comma-separated, a text
// key as 29/6/"pen".
#pragma once

#include <optional>
#include <string_view>

#include "service/request.h"

namespace qor::sim {

// Nothing for an empty chain or a key that is not identifier/mode/value.
std::optional<service::KeyChain> ParseChain(std::string_view text);

}  // namespace qor::sim
