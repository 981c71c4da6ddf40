// Little-endian fields of byte images that come from outside this process (the shared data area)
// or go there. Every access is checked against the span it is given; nothing is ever read or
// written by casting the bytes to a struct.
#pragma once

#include <array>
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

// A field of memory that another process may write at any moment (the shared data area, the
// control block): every byte is loaded exactly once, so that a check of the value and its use
// see the same number.
template <std::unsigned_integral T>
std::optional<T> ReadSharedLe(std::span<const std::uint8_t> bytes, std::uint64_t offset)
{
    if (!Holds(bytes.size(), offset, sizeof(T)))
        return std::nullopt;
    const volatile std::uint8_t* const at = bytes.data() + offset;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(static_cast<T>(at[i]) << (8 * i));
    return value;
}

// Copies shared memory into a private buffer, each byte loaded once.
template <std::size_t N>
void CopyShared(const std::uint8_t* shared, std::array<std::uint8_t, N>& copy)
{
    const volatile std::uint8_t* const from = shared;
    for (std::size_t i = 0; i < N; ++i)
        copy[i] = from[i];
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
