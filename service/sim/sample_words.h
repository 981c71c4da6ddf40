// Tablet readings in words, as the command channel's pen command and stroke scripts write them:
//
//   tablet=ID cursor=SLOT x=N y=N z=N pressure=N tangent=N azimuth=N altitude=N twist=N
//   pitch=N roll=N yaw=N buttons=MASK time=MS  and  out  (the cursor has left the sensing range)
//
// Numbers are decimal or 0x-hexadecimal; positions and angles may be negative.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "service/pen_sample.h"

namespace qor::sim {

// Changes what the words name. The reading is in range unless a word says "out". The error is
// the text for the first word that cannot be taken.
std::optional<std::string> ApplySampleWords(service::PenSample& sample, std::span<const std::string_view> words);

}  // namespace qor::sim
