// Wintab numbers a cursor's buttons 0, 1, 2 …; the service numbers the controls of a transducer
// from 1. The table says which control each Wintab button stands for.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

inline constexpr std::size_t kButtonTableSize = 32;

struct ButtonTable {
    std::uint16_t count = 0;
    std::array<std::uint16_t, kButtonTableSize> entries{};  // service control numbers, from 1
};

// A pen's last control, when the service names it "Eraser", belongs to the eraser cursor and not
// to the pen; an eraser cursor has exactly that one button or none. FALSE when the button count
// cannot be read.
BOOL CreateWintabToOrvelaButtonTable(std::int32_t cursor, ButtonTable& table);

// Whether the control is named "Eraser", letter case aside.
BOOL IsButtonTheEraser(std::uint16_t systemId, std::uint16_t slot, std::uint16_t control);
