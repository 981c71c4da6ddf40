// The system pointer as the service drives it for the pen, and the screen it moves on.
#pragma once

#include <cstdint>

namespace qor::service {

// A rectangle of the screen in pixels: where system contexts map and the pointer moves.
struct ScreenArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

// The mouse buttons the pen's buttons stand for.
enum MouseButton : std::uint32_t { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

// One step of the pointer: it moves to the pixel (x, y), then the buttons of `pressed` go down
// and those of `released` up there.
struct PointerAction {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t pressed = 0;   // MouseButton bits
    std::uint32_t released = 0;

    friend bool operator==(const PointerAction&, const PointerAction&) = default;
};

}  // namespace qor::service
