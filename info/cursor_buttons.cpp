// The names and system actions of a cursor's buttons, read from the controls the button table
// names.
#include <cstring>

#include "access/button_table.h"
#include "access/cursor_numbers.h"
#include "access/service_data.h"
#include "access/service_values.h"
#include "diag/trace.h"
#include "include/wintab.h"
#include "info/cursor_items.h"

namespace {

// Each function builds the cursor's button table, splits the cursor number into tablet and slot,
// then walks the table's entries and asks the service about one control at a time. The name walk
// packs the answers end to end into one list. The action walk turns each function code into a
// Wintab action through a fixed table. Position i in either result belongs to entry i of the
// button table, and a failed service read ends the walk with 0.
constexpr std::size_t kMostNameBytes = 255;
constexpr UINT kSysBtnMapSize = 32;

struct SystemAction {
    std::uint32_t function;  // the service's code
    BYTE action;
};

// Codes not listed have no mouse action.
constexpr SystemAction kSystemActions[] = {
    {1, SBN_LCLICK},  {7, SBN_LCLICK},  {25, SBN_LCLICK}, {26, SBN_LCLICK},
    {4, SBN_LDBLCLICK},
    {3, SBN_RCLICK},  {22, SBN_RCLICK}, {27, SBN_RCLICK}, {28, SBN_RCLICK},
    {6, SBN_RDBLCLICK},
    {2, SBN_MCLICK},  {21, SBN_MCLICK},
    {5, SBN_MDBLCLICK},
};

// A linear search over codes that each appear once, so the order of the entries does not matter:
// 22 gives SBN_RCLICK, while 8 is not listed and gives SBN_NONE.
BYTE SystemActionOf(std::uint32_t function)
{
    for (const SystemAction& entry : kSystemActions) {
        if (entry.function == function)
            return entry.action;
    }
    return SBN_NONE;
}

}  // namespace

UINT WTInfoCsrBtnNames(std::int32_t cursor, char (&list)[kButtonNamesSize])
{
    ButtonTable table;
    if (!CreateWintabToOrvelaButtonTable(cursor, table)) {
        TRACE_DEBUG("WTInfoCsrBtnNames - CreateWintabToOrvelaButtonTable failed\r\n");
        return 0;
    }
    // Without buttons the loop below would answer a single zero; this branch gives the full
    // two-zero end of a list and a length of 2, which callers can tell from the 0 of a failure.
    if (table.count == 0) {
        list[0] = 0;
        list[1] = 0;
        return 2;
    }
    const CursorSlot split = SplitCursorIndex(cursor);
    std::size_t at = 0;
    for (std::uint16_t i = 0; i < table.count; ++i) {
        // Room for the name and its terminator, keeping the last byte for the closing zero.
        const std::size_t room = kButtonNamesSize - 1 - at;
        // A name needs at least one byte plus its terminator. With `at` at 4094 the room is 1 and
        // the walk ends, leaving the closing zero its place.
        if (room < 2)
            break;
        char name[256] = {};
        if (!GetButtonName(static_cast<std::uint16_t>(split.tablet), static_cast<std::uint16_t>(split.slot),
                           table.entries[i], name)) {
            TRACE_DEBUG("WTInfoCsrBtnNames - GetButtonName failed\r\n");
            return 0;
        }
        // At offset 4090 the room is 5, so at most 4 bytes are copied. The terminator then lands
        // at 4094, `at` becomes 4095, and the closing zero fills the last byte of the 4096.
        const std::size_t capacity = room - 1 < kMostNameBytes ? room - 1 : kMostNameBytes;
        const std::size_t length = strnlen(name, capacity);
        std::memcpy(list + at, name, length);
        list[at + length] = 0;
        at += length + 1;
    }
    list[at] = 0;
    return static_cast<UINT>(at + 1);
}

UINT WTInfoCsrSysBtnMap(std::int32_t cursor, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kSysBtnMapSize;
    ButtonTable table;
    if (!CreateWintabToOrvelaButtonTable(cursor, table)) {
        TRACE_DEBUG("WTInfoCsrSysBtnMap - CreateWintabToOrvelaButtonTable failed\r\n");
        return 0;
    }
    auto* map = static_cast<BYTE*>(lpOutput);
    // Cleared before the walk so that bytes past the last button hold zero and not what the caller
    // had there.
    std::memset(map, 0, kSysBtnMapSize);
    const CursorSlot split = SplitCursorIndex(cursor);
    for (std::uint16_t i = 0; i < table.count; ++i) {
        const auto function = ControlValue<std::uint32_t>(static_cast<std::uint16_t>(split.tablet),
                                                          static_cast<std::uint16_t>(split.slot), table.entries[i],
                                                          EParameterIDFunction);
        // This tests whether a value was read, not the value: a function code of 0 passes and maps
        // to SBN_NONE.
        if (!function) {
            TRACE_DEBUG("WTInfoCsrSysBtnMap - GetControlData failed\r\n");
            return 0;
        }
        map[i] = SystemActionOf(*function);
    }
    return kSysBtnMapSize;
}
