#include "service/system_pointer.h"

#include <windows.h>

#include <algorithm>

namespace qor::service {
namespace {

struct ButtonFlags {
    std::uint32_t button;
    DWORD down;
    DWORD up;
};
constexpr ButtonFlags kButtonFlags[] = {
    {kLeftButton, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
    {kRightButton, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP},
    {kMiddleButton, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP},
};

// Absolute input counts 65536 steps across the virtual screen; the middle of the pixel's steps
// lands on that pixel whichever way the system rounds.
LONG Normalised(std::int64_t pixel, std::int64_t origin, std::int64_t size)
{
    const std::int64_t offset = std::clamp<std::int64_t>(pixel - origin, 0, size - 1);
    return static_cast<LONG>((offset * 65536 + 32768) / size);
}

}  // namespace

ScreenArea VirtualScreen()
{
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void SendPointerAction(const PointerAction& action)
{
    const ScreenArea screen = VirtualScreen();
    if (screen.width <= 0 || screen.height <= 0)
        return;
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = Normalised(action.x, screen.x, screen.width);
    input.mi.dy = Normalised(action.y, screen.y, screen.height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    for (const ButtonFlags& flags : kButtonFlags) {
        if ((action.pressed & flags.button) != 0)
            input.mi.dwFlags |= flags.down;
        if ((action.released & flags.button) != 0)
            input.mi.dwFlags |= flags.up;
    }
    SendInput(1, &input, sizeof input);
}

}  // namespace qor::service
