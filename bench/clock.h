// The performance counter every figure is timed with.
#pragma once

#include <windows.h>

#include <cstdint>

namespace qor::bench {

inline std::int64_t Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

inline double TicksPerSecond()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart);
}

inline double Seconds() { return static_cast<double>(Now()) / TicksPerSecond(); }

}  // namespace qor::bench
