#include "access/button_table.h"

#include <string_view>

#include "access/cursor_numbers.h"
#include "access/service_data.h"
#include "diag/trace.h"

namespace {

constexpr std::string_view kEraserName = "Eraser";

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

void NumberInOrder(ButtonTable& table, std::uint16_t count)
{
    for (std::uint16_t i = 0; i < count; ++i)
        table.entries[i] = static_cast<std::uint16_t>(i + 1);
}

}  // namespace

BOOL CreateWintabToOrvelaButtonTable(std::int32_t cursor, ButtonTable& table)
{
    std::uint16_t buttons = 0;
    if (!GetNumButtons(cursor, buttons))
        return FALSE;
    const auto count = static_cast<std::uint16_t>(buttons < kButtonTableSize ? buttons : kButtonTableSize);
    const CursorSlot split = SplitCursorIndex(cursor);
    const auto tablet = static_cast<std::uint16_t>(split.tablet);
    const auto slot = static_cast<std::uint16_t>(split.slot);
    // Only a cursor with buttons has a last one to test.
    const auto lastIsEraser = [&] { return count != 0 && IsButtonTheEraser(tablet, slot, count); };
    table.count = count;
    if (IsPuckSlot(split.slot)) {
        NumberInOrder(table, count);
    } else if (IsTipSlot(split.slot)) {
        const bool dropLast = lastIsEraser();
        table.count = static_cast<std::uint16_t>(dropLast ? count - 1 : count);
        NumberInOrder(table, table.count);
    } else if (lastIsEraser()) {
        table.count = 1;
        table.entries[0] = count;
    } else {
        table.count = 0;
    }
    return TRUE;
}

BOOL IsButtonTheEraser(std::uint16_t systemId, std::uint16_t slot, std::uint16_t control)
{
    char name[256] = {};
    if (!GetButtonName(systemId, slot, control, name)) {
        TRACE_DEBUG("IsButtonTheEraser - GetButtonName failed\r\n");
        return FALSE;
    }
    name[sizeof name - 1] = 0;
    return EqualIgnoringCase(name, kEraserName) ? TRUE : FALSE;
}
