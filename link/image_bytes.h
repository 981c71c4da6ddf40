// Little-endian fields of byte images that come from outside this process (the shared data area)
// or go there. Every access is checked against the span it is given; nothing is ever read or
// written by casting the bytes to a struct.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qor {

// True when [offset, offset + size) lies inside a buffer of `length` bytes, without overflow.
constexpr bool Holds(std::uint64_t length, std::uint64_t offset, std::uint64_t size)
{
    return offset <= length && size <= length - offset;
}

template <std::unsigned_integral T>
std::optional<T> ReadLe(std::span<const std::uint8_t> bytes, std::uint64_t offset)
{
    if (!Holds(bytes.size(), offset, sizeof(T)))
        return std::nullopt;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(static_cast<T>(bytes[offset + i]) << (8 * i));
    return value;
}

template <std::unsigned_integral T>
bool WriteLe(std::span<std::uint8_t> bytes, std::uint64_t offset, T value)
{
    if (!Holds(bytes.size(), offset, sizeof(T)))
        return false;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return true;
}

}  // namespace qor
