// Version texts such as "7.5.1.43" and the 5-byte version record the service answers with.
#pragma once

#include <string_view>

#include "link/answer_records.h"

namespace qor {

// The library's own version, the same as its version resource states.
inline constexpr std::string_view kLibraryVersionText = "7.5.1.43";
// The second version constant, reported by OrvelaVersion(256).
inline constexpr std::string_view kInterfaceVersionText = "1.0.5-8";

// Major, minor and revision from the first three numbers, the stage from the letter after the
// second full stop (5 for none), the build from the number after it. "1.25" reads as 1.2.5.
VersionRecord ParseVersionText(std::string_view text);

}  // namespace qor
