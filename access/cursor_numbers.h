// Wintab cursor numbers: tablet system ID × 6 + slot. Slots 0 and 3 are pucks, 1 and 4 pen tips,
// 2 and 5 erasers; the slot is the value of the transducer key.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kCursorsPerTablet = 6;

struct CursorSlot {
    std::int32_t tablet;  // a system ID
    std::int32_t slot;    // 0 to 5
};

// The cursor categories below WTI_CURSORS name negative cursor numbers: the tablet part of those
// is (n − 6) / 6 truncated, so that −6 names tablet −2 and −5 to −1 name tablet −1.
constexpr CursorSlot SplitCursorIndex(std::int32_t cursor)
{
    if (cursor >= 0)
        return {cursor / kCursorsPerTablet, cursor % kCursorsPerTablet};
    return {(cursor - kCursorsPerTablet) / kCursorsPerTablet,
            (cursor % kCursorsPerTablet + kCursorsPerTablet) % kCursorsPerTablet};
}

constexpr bool IsPuckSlot(std::int32_t slot) { return slot == 0 || slot == 3; }
constexpr bool IsTipSlot(std::int32_t slot) { return slot == 1 || slot == 4; }
constexpr bool IsEraserSlot(std::int32_t slot) { return slot == 2 || slot == 5; }

constexpr bool IsTipCursor(std::int32_t cursor) { return IsTipSlot(SplitCursorIndex(cursor).slot); }
constexpr bool IsEraserCursor(std::int32_t cursor) { return IsEraserSlot(SplitCursorIndex(cursor).slot); }

static_assert(SplitCursorIndex(13).tablet == 2 && SplitCursorIndex(13).slot == 1);
static_assert(SplitCursorIndex(-6).tablet == -2 && SplitCursorIndex(-6).slot == 0);
static_assert(SplitCursorIndex(-1).tablet == -1 && SplitCursorIndex(-1).slot == 5);
