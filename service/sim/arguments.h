// The words of tablet-sim's command line and command channel.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "link/answer_records.h"

namespace qor::sim {

// The words of a line, between blanks, tabs and line ends.
std::vector<std::string_view> SplitWords(std::string_view line);

// Decimal, or hexadecimal after "0x"; nothing for anything else or a value above `limit`.
std::optional<std::uint32_t> ParseNumber(std::string_view text, std::uint32_t limit = UINT32_MAX);

// A 32-bit word of a window message: a number as above, or a negative decimal one as its two's
// complement ("-9" is 0xFFFFFFF7).
std::optional<std::uint32_t> ParseWord(std::string_view text);

// "A.B.C" or "A.B.C.S.B": major, minor, revision, then stage and build, each 0 to 255. Without
// the last two, `base`'s stage and build stay.
std::optional<VersionRecord> ParseVersion(std::string_view text, const VersionRecord& base);

}  // namespace qor::sim
