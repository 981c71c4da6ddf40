// One reading of a simulated tablet: where its cursor is and what it does, in the tablet's own
// coordinates (y grows downwards, as the hardware counts it).
#pragma once

#include <cstdint>
#include <optional>

namespace qor::service {

struct PenSample {
    std::uint16_t tablet = 0;  // a system ID; 0 when no tablet has it stands for the first tablet
    std::uint8_t slot = 1;     // the transducer slot, 0 to 5: puck, pen tip, eraser, twice
    bool inProximity = true;   // false: the cursor has left the tablet's sensing range
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::uint32_t pressure = 0;
    std::uint32_t tangentPressure = 0;
    std::int32_t azimuth = 0;   // orientation
    std::int32_t altitude = 0;
    std::int32_t twist = 0;
    std::int32_t pitch = 0;     // rotation
    std::int32_t roll = 0;
    std::int32_t yaw = 0;
    std::uint32_t buttons = 0;  // bit n: Wintab button n is down
    std::optional<std::uint32_t> time;  // milliseconds; the system tick count when not given
};

// What became of a sample.
enum class PenResult {
    Delivered,   // it reached the contexts it was for (possibly none)
    NoTablet,    // no tablet has that system ID
    NoCursor,    // the tablet has no transducer in that slot
    TabletOff,   // the tablet is switched off and senses nothing
};

}  // namespace qor::service
