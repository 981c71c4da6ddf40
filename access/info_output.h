// Writing an item into the caller's output: exactly the item's bytes, little-endian, through
// bounded accessors; each answers the bytes written.
#pragma once

#include <windows.h>

#include <concepts>
#include <cstdint>
#include <span>

#include "include/wintab.h"
#include "link/image_bytes.h"

inline constexpr UINT kAxisSize = sizeof(AXIS);
inline constexpr UINT kDwordSize = 4;

template <std::unsigned_integral T>
UINT PutValue(LPVOID output, T value)
{
    qor::WriteLe(std::span<std::uint8_t>(static_cast<std::uint8_t*>(output), sizeof(T)), 0, value);
    return sizeof(T);
}

// A 32-bit field.
inline UINT PutDword(LPVOID output, std::uint32_t value) { return PutValue(output, value); }

// A 32-bit item whose value is known without asking: its size for a null output.
inline UINT DwordItem(LPVOID output, std::uint32_t value)
{
    return output != nullptr ? PutDword(output, value) : kDwordSize;
}

inline UINT PutAxis(LPVOID output, const AXIS& axis)
{
    const std::span<std::uint8_t> bytes(static_cast<std::uint8_t*>(output), kAxisSize);
    qor::WriteLe(bytes, 0, static_cast<std::uint32_t>(axis.axMin));
    qor::WriteLe(bytes, 4, static_cast<std::uint32_t>(axis.axMax));
    qor::WriteLe(bytes, 8, static_cast<std::uint32_t>(axis.axUnits));
    qor::WriteLe(bytes, 12, static_cast<std::uint32_t>(axis.axResolution));
    return kAxisSize;
}
