// Base64 with the standard alphabet and no fill characters: the text form of a bytes value.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qor {

std::string EncodeBase64(std::span<const std::uint8_t> bytes);

}  // namespace qor
