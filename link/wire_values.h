// Window handles and message parameters cross the wire as 32-bit values. A 64-bit process widens
// a window handle with its sign, as Windows does with the handles it shares between 32-bit and
// 64-bit processes, and a signed LPARAM with its sign; unsigned values widen with zeros.
#pragma once

#include <windows.h>

#include <cstdint>

inline HWND WindowFromWire(std::uint32_t value)
{
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));
}

inline LPARAM LParamFromWire(std::uint32_t value) { return static_cast<LPARAM>(static_cast<std::int32_t>(value)); }
