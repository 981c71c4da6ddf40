// The words of tablet-sim's command line and command channel.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "link/answer_records.h"

namespace qor::sim {

// Decimal, or hexadecimal after "0x"; nothing for anything else or a value above `limit`.
std::optional<std::uint32_t> ParseNumber(std::string_view text, std::uint32_t limit = UINT32_MAX);

// "A.B.C" or "A.B.C.S.B": major, minor, revision, then stage and build (0 when absent), each
// 0 to 255.
std::optional<VersionRecord> ParseVersion(std::string_view text);

}  // namespace qor::sim
