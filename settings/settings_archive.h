// The settings archive: the binary form of a value tree, in which a service in another process
// hands the library a notification map.
//
// DER-style tag-length-value, one element per node, definite minimal lengths (short form below
// 128, else 0x81 to 0x84 and the length's bytes, big-endian):
//
//   0x01 boolean   1 byte: 0x00 false, 0xFF true
//   0x02 integer   1 to 8 bytes, two's complement, big-endian, minimal
//   0x04 bytes     the bytes
//   0x05 null      empty
//   0x0C string    the text's bytes
//   0x30 array     the elements in order
//   0x31 map       per entry, in ascending byte-wise key order, keys unique:
//                  0x30 { 0x0C key, value }
//   0x41 double    8 bytes, IEEE 754 binary64, big-endian
//   0x42 kestring  the text's bytes
//
// Each tree has exactly one form, so reading an archive and writing the tree again gives back the
// same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class CSettingsObject;

namespace qor {

namespace archive {

inline constexpr std::uint8_t kBoolean = 0x01;
inline constexpr std::uint8_t kInteger = 0x02;
inline constexpr std::uint8_t kBytes = 0x04;
inline constexpr std::uint8_t kNull = 0x05;
inline constexpr std::uint8_t kString = 0x0C;
inline constexpr std::uint8_t kArray = 0x30;
inline constexpr std::uint8_t kMap = 0x31;
inline constexpr std::uint8_t kMapEntry = 0x30;
inline constexpr std::uint8_t kDouble = 0x41;
inline constexpr std::uint8_t kKEString = 0x42;

// Containers nested deeper than this are refused by the reader.
inline constexpr int kMaxNesting = 32;

void AppendElement(std::vector<std::uint8_t>& archive, std::uint8_t tag,
                   std::span<const std::uint8_t> content);
void AppendText(std::vector<std::uint8_t>& archive, std::uint8_t tag, std::string_view text);
void AppendInteger(std::vector<std::uint8_t>& archive, std::int64_t value);
void AppendDouble(std::vector<std::uint8_t>& archive, double value);

}  // namespace archive

// The tree an archive holds, or empty for anything that is not exactly one well-formed element
// (with a trace line). Reads nothing outside `archive`.
std::shared_ptr<CSettingsObject> ReadFromASN1Binary(std::span<const std::uint8_t> archive);

}  // namespace qor
