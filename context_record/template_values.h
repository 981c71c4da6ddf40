// Values of a tablet's template context, each read into a local of exactly its size: an answer of
// any other length is no value.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>

#include "access/service_data.h"
#include "access/service_values.h"
#include "link/image_bytes.h"

template <std::unsigned_integral T>
std::optional<T> TempleteValue(std::uint32_t systemId, std::int32_t parameter)
{
    return ExactValue<T>(
        [&](std::uint32_t size, void* bytes) { return GetTempleteData(systemId, parameter, size, bytes); });
}

// A three-coordinate value: signed 32-bit x, y and z.
using Coordinates = std::array<std::int32_t, 3>;
inline constexpr std::uint32_t kCoordinatesSize = 12;

inline std::optional<Coordinates> TempleteCoordinates(std::uint32_t systemId, std::int32_t parameter)
{
    std::array<std::uint8_t, kCoordinatesSize> bytes{};
    if (GetTempleteData(systemId, parameter, kCoordinatesSize, bytes.data()) != kCoordinatesSize)
        return std::nullopt;
    Coordinates coordinates{};
    for (std::size_t i = 0; i < coordinates.size(); ++i)
        coordinates[i] = static_cast<std::int32_t>(*qor::ReadLe<std::uint32_t>(bytes, 4 * i));
    return coordinates;
}

// The 16-byte platform record of a template or a context: the options word the service keeps at
// offset 0, the message base at 2 and the owner window at 8; offsets 4 and 12 are the service's.
struct ContextPlatformData {
    std::uint16_t options = 0;
    std::uint16_t messageBase = 0;
    std::uint32_t window = 0;
};
inline constexpr std::uint32_t kContextPlatformDataSize = 16;

inline std::optional<ContextPlatformData> TempletePlatformData(std::uint32_t systemId)
{
    std::array<std::uint8_t, kContextPlatformDataSize> bytes{};
    if (GetTempleteData(systemId, EParameterIDPlatformData, kContextPlatformDataSize, bytes.data()) !=
        kContextPlatformDataSize)
        return std::nullopt;
    return ContextPlatformData{*qor::ReadLe<std::uint16_t>(bytes, 0), *qor::ReadLe<std::uint16_t>(bytes, 2),
                               *qor::ReadLe<std::uint32_t>(bytes, 8)};
}
