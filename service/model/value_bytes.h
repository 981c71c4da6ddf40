// The byte forms of parameter values: little-endian numbers, texts in fixed buffers, axes.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "service/model/model_config.h"

namespace qor::service::model {

template <std::integral T>
void Append(std::vector<std::uint8_t>& bytes, T value)
{
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

template <std::integral T>
std::vector<std::uint8_t> Le(T value)
{
    std::vector<std::uint8_t> bytes;
    Append(bytes, value);
    return bytes;
}

// The little-endian number of the `size` bytes at `offset`, as far as the bytes reach.
inline std::uint32_t NumberAt(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size = 4)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size && i < 4 && offset + i < bytes.size(); ++i)
        value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return value;
}

// The text, cut to leave room for its terminator, zero-filled to `size` bytes.
inline std::vector<std::uint8_t> TextBytes(std::string_view text, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size, 0);
    for (std::size_t i = 0; i < text.size() && i + 1 < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(text[i]);
    return bytes;
}

inline void AppendAxis(std::vector<std::uint8_t>& bytes, const Axis& axis)
{
    Append(bytes, axis.min);
    Append(bytes, axis.max);
    Append(bytes, axis.units);
    Append(bytes, axis.resolution);
}

inline std::vector<std::uint8_t> AxisBytes(std::initializer_list<Axis> axes)
{
    std::vector<std::uint8_t> bytes;
    for (const Axis& axis : axes)
        AppendAxis(bytes, axis);
    return bytes;
}

// x, y and z, each a signed 32-bit value.
inline std::vector<std::uint8_t> Triple(std::int32_t x, std::int32_t y, std::int32_t z)
{
    std::vector<std::uint8_t> bytes;
    for (const std::int32_t value : {x, y, z})
        Append(bytes, value);
    return bytes;
}

}  // namespace qor::service::model
