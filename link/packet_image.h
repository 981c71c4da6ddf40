// The byte image in which a packet crosses the shared data area, little-endian, from the first
// byte of the area. CEventPacket::Pack writes it and CEventPacket::Unpack reads it.
#pragma once

#include <cstdint>

namespace qor::image {

inline constexpr char kMagic[4] = {'M', 'S', 'T', 'W'};
inline constexpr std::uint32_t kFormat = 1;

inline constexpr std::uint32_t kMagicOffset = 0;
inline constexpr std::uint32_t kFormatOffset = 4;
inline constexpr std::uint32_t kImageSizeOffset = 8;  // the library writes the area's size
inline constexpr std::uint32_t kStatusOffset = 12;
inline constexpr std::uint32_t kCommandOffset = 14;
inline constexpr std::uint32_t kKeyRecordsOffset = 18;
inline constexpr std::uint32_t kDataSizeOffset = 128;
inline constexpr std::uint32_t kFlagWordOffset = 132;
inline constexpr std::uint32_t kSpareWordOffset = 136;
inline constexpr std::uint32_t kDescriptorCountOffset = 140;
inline constexpr std::uint32_t kTextTotalOffset = 144;
inline constexpr std::uint32_t kDescriptorsOffset = 148;
inline constexpr std::uint32_t kHeaderSize = kDescriptorsOffset;

// One record per key slot: AddressingMode (32), the low half of Identifier (16), Value (32; 0 for
// a text key).
inline constexpr std::uint32_t kKeyRecordSize = 10;
inline constexpr std::uint32_t kKeyModeOffset = 0;
inline constexpr std::uint32_t kKeyIdentifierOffset = 4;
inline constexpr std::uint32_t kKeyValueOffset = 6;
static_assert(kKeyRecordsOffset + 11 * kKeyRecordSize == kDataSizeOffset);

// A blob descriptor: kind, index, size in bytes, offset from the image start (all 32).
inline constexpr std::uint32_t kDescriptorSize = 16;
inline constexpr std::uint32_t kDescriptorKindOffset = 0;
inline constexpr std::uint32_t kDescriptorIndexOffset = 4;
inline constexpr std::uint32_t kDescriptorBlobSizeOffset = 8;
inline constexpr std::uint32_t kDescriptorBlobOffset = 12;

// Descriptors come in this order: the key texts in key order (index = key number), the data
// block, the attached block; the blobs follow the descriptors in the same order.
inline constexpr std::uint32_t kBlobKeyText = 0;
inline constexpr std::uint32_t kBlobData = 1;
inline constexpr std::uint32_t kBlobAttached = 2;

}  // namespace qor::image
