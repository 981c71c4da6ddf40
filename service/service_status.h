// The status values the service answers with besides success, and besides the refusals of an
// image that CEventPacket reports itself (0xFFFF, 0x100, 0x201).
#pragma once

#include <cstdint>

namespace qor::service {

inline constexpr std::uint16_t kStatusUnknownParameter = 0x0801;  // not a parameter of the vocabulary
inline constexpr std::uint16_t kStatusUnsupportedCommand = 0x0802;
inline constexpr std::uint16_t kStatusAnswerTooLarge = 0x0803;    // the answer does not fit the area
inline constexpr std::uint16_t kStatusServiceError = 0x0804;      // the service failed, not the request

}  // namespace qor::service
