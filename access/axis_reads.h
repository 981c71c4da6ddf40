// Axes from the service, which sends them in the Wintab AXIS layout. Every axis is prefilled with
// the mark of a missing axis (units 255) before it is asked for, so that an axis the answer leaves
// out also reads as missing.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <span>

#include "access/info_output.h"
#include "include/wintab.h"
#include "link/image_bytes.h"

inline constexpr UINT kMissingUnits = 255;
inline constexpr AXIS kMissingAxis = {0, 0, kMissingUnits, 0};

inline AXIS AxisAt(std::span<const std::uint8_t> bytes, std::size_t number)
{
    const std::size_t at = number * kAxisSize;
    return AXIS{static_cast<LONG>(*qor::ReadLe<std::uint32_t>(bytes, at)),
                static_cast<LONG>(*qor::ReadLe<std::uint32_t>(bytes, at + 4)),
                *qor::ReadLe<std::uint32_t>(bytes, at + 8), *qor::ReadLe<std::uint32_t>(bytes, at + 12)};
}

// `read` is a sized getter taking (size, buffer); answers its result.
template <std::size_t N, class Read>
UINT ReadAxes(std::array<AXIS, N>& axes, Read&& read)
{
    std::array<std::uint8_t, N * kAxisSize> bytes{};
    for (std::size_t i = 0; i < N; ++i)
        PutAxis(bytes.data() + i * kAxisSize, kMissingAxis);
    const UINT result = read(static_cast<std::uint32_t>(bytes.size()), bytes.data());
    for (std::size_t i = 0; i < N; ++i)
        axes[i] = AxisAt(bytes, i);
    return result;
}

// Device −1: the axis of the last tablet that does not lie inside the combination of the tablets
// before it (same units, no wider range, no finer resolution); missing axes are passed over.
inline void CombineAxis(AXIS& combined, const AXIS& tablet)
{
    if (tablet.axUnits == kMissingUnits)
        return;
    const bool inside = tablet.axMin >= combined.axMin && tablet.axMax <= combined.axMax &&
                        tablet.axUnits == combined.axUnits && tablet.axResolution <= combined.axResolution;
    if (!inside)
        combined = tablet;
}
