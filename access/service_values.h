// Fixed-size service values, each read into a local of exactly its size: an answer of any other
// length is no value (a longer one never reaches the local, a shorter one fills it only in part).
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>

#include "access/service_data.h"
#include "link/image_bytes.h"

template <std::unsigned_integral T, class Getter>
std::optional<T> ExactValue(Getter&& get)
{
    std::array<std::uint8_t, sizeof(T)> bytes{};
    if (get(static_cast<std::uint32_t>(sizeof(T)), bytes.data()) != sizeof(T))
        return std::nullopt;
    return qor::ReadLe<T>(bytes, 0);
}

template <std::unsigned_integral T>
std::optional<T> TAAValue(std::int32_t parameter)
{
    return ExactValue<T>([&](std::uint32_t size, void* bytes) { return GetTAAData(parameter, size, bytes); });
}

template <std::unsigned_integral T>
std::optional<T> TabletValue(std::uint32_t systemId, std::int32_t parameter)
{
    return ExactValue<T>(
        [&](std::uint32_t size, void* bytes) { return GetTabletData(systemId, parameter, size, bytes); });
}

template <std::unsigned_integral T>
std::optional<T> CtxValue(std::uint32_t systemId, std::uint32_t contextIndex, std::int32_t parameter)
{
    return ExactValue<T>([&](std::uint32_t size, void* bytes) {
        return GetCtxData(systemId, contextIndex, parameter, size, bytes);
    });
}

template <std::unsigned_integral T>
std::optional<T> ControlValue(std::uint16_t systemId, std::uint16_t slot, std::uint16_t control,
                              std::int32_t parameter)
{
    return ExactValue<T>([&](std::uint32_t size, void* bytes) {
        return GetControlData(systemId, slot, control, parameter, size, bytes);
    });
}

template <std::unsigned_integral T>
std::optional<T> CursorValue(std::int32_t cursor, std::int32_t parameter)
{
    return ExactValue<T>(
        [&](std::uint32_t size, void* bytes) { return GetCursorData(cursor, parameter, size, bytes); });
}
