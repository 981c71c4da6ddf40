// WTI_CURSORS: what one cursor (a puck, a pen tip or an eraser of a tablet) is and which buttons
// it has. Most items come from the cursor's transducer in the service, the button items from its
// controls through the button table, a few from the slot alone.
#include <cstring>
#include <iterator>

#include "access/button_table.h"
#include "access/cursor_numbers.h"
#include "access/info_output.h"
#include "access/info_strings.h"
#include "access/pressure_buttons.h"
#include "access/service_data.h"
#include "access/service_values.h"
#include "diag/trace.h"
#include "include/wintab.h"
#include "info/category_walk.h"
#include "info/cursor_items.h"
#include "info/info_categories.h"

namespace {

// A request enters through WTInfoCsrCategory, and WalkCategory calls back for an item index that
// picks a function from kCursorItems. The functions share one signature there; small lambdas drop
// the `wide` flag for items without text. Items keep no state between calls, so a value is read
// from the service again on each request. A null output is a size query, which several items
// answer before they touch the service, so a size can be given for an item whose later read fails.
constexpr UINT kNameUnits = 255;
constexpr UINT kButtonMapSize = 32;
constexpr char kEraserName[] = "Eraser  ";  // the word and two spaces

// The slot alone decides this; the service is not asked.
bool IsPuck(std::int32_t cursor) { return IsPuckSlot(SplitCursorIndex(cursor).slot); }

// A transducer value, zero-extended into the 32-bit output.
template <std::unsigned_integral T>
UINT CursorItem(std::int32_t cursor, LPVOID output, std::int32_t parameter, const char* failure)
{
    // Answered before the read, so a size query succeeds whatever the service would say about the
    // cursor.
    if (output == nullptr)
        return kDwordSize;
    // T is the width the service holds the value in, which may be narrower than the item. The
    // optional keeps a value of 0 apart from a failed read: the first is written, the second
    // answers 0 bytes.
    const std::optional<T> value = CursorValue<T>(cursor, parameter);
    if (!value) {
        TRACE_DEBUG("%s", failure);
        return 0;
    }
    return PutDword(output, *value);
}

}  // namespace

UINT WTInfoCsrName(std::int32_t cursor, LPVOID lpOutput, int wide)
{
    return ServiceStringItem(kNameUnits, kNameUnits, lpOutput, wide, [&](UINT size, char* text) -> UINT {
        // An eraser gets a fixed name, so the service's name for the transducer is not consulted.
        // The text is narrow in both branches, and `wide` goes to ServiceStringItem alone.
        if (IsEraserCursor(cursor)) {
            std::memcpy(text, kEraserName, sizeof kEraserName);
            // Nine bytes: six letters, two spaces and the terminator, which counts in the length.
            return sizeof kEraserName;
        }
        return GetCursorData(cursor, EParameterIDName, size, text);
    });
}

// Every cursor is reported active.
UINT WTInfoCsrActive(std::int32_t, LPVOID lpOutput) { return DwordItem(lpOutput, 1); }

UINT WTInfoCsrPktData(std::int32_t cursor, LPVOID lpOutput)
{
    return CursorItem<std::uint32_t>(cursor, lpOutput, EParameterIDSupportedPacketData,
                                     "WTInfoCsrPktData - GetCursorData failed\r\n");
}

// The count is that of the button table, the same one the names and system actions walk. It is
// narrowed to the item's one byte, and a cursor without buttons is a written 0, not a failure.
UINT WTInfoCsrButtons(std::int32_t cursor, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return 1;
    ButtonTable table;
    if (!CreateWintabToOrvelaButtonTable(cursor, table)) {
        TRACE_DEBUG("WTInfoCsrButtons - CreateWintabToOrvelaButtonTable failed\r\n");
        return 0;
    }
    return PutValue(lpOutput, static_cast<BYTE>(table.count));
}

// Read straight from the transducer, without the button table. A failure answers 0 and leaves no
// trace line.
UINT WTInfoCsrButtonBits(std::int32_t cursor, LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return 1;
    const std::optional<BYTE> bits = CursorValue<BYTE>(cursor, EParameterIDButtonBits);
    return bits ? PutValue(lpOutput, *bits) : 0;
}

namespace {

// The frame's part of the button names: the list is read also for a null output.
UINT CsrBtnNamesField(std::int32_t cursor, LPVOID output, int wide)
{
    // Zeroed because a failed name walk may return before it has written anything.
    char list[kButtonNamesSize] = {};
    const UINT length = WTInfoCsrBtnNames(cursor, list);
    // The size of the whole field, in the caller's character width. A size query reports this and
    // not the length of the present names.
    const UINT fieldSize = StringFieldSize(kButtonNamesSize, wide);
    if (output == nullptr)
        return fieldSize;
    // A failed walk still answers the field's size, so the caller sees an empty list and not a
    // failed item. A cursor without buttons does not come here: its list has length 2.
    if (length == 0) {
        // An empty list, so that the output is never left without its end.
        PutInfoStringList("\0", 2, output, wide);
        return fieldSize;
    }
    list[kButtonNamesSize - 1] = 0;
    return PutInfoStringList(list, length, output, wide);
}

}  // namespace

// Wintab button i is logical button i.
UINT WTInfoCsrButtonMap(std::int32_t, LPVOID lpOutput)
{
    // An identity map: bytes 0 to 31 hold 0 to 31 for any cursor, however many buttons it has, so
    // neither the table nor the service is needed.
    if (lpOutput != nullptr) {
        for (UINT i = 0; i < kButtonMapSize; ++i)
            static_cast<BYTE*>(lpOutput)[i] = static_cast<BYTE>(i);
    }
    return kButtonMapSize;
}

UINT WTInfoCsrPhysID(std::int32_t cursor, LPVOID lpOutput)
{
    return CursorItem<std::uint32_t>(cursor, lpOutput, EParameterIDPhysicalID,
                                     "WTInfoCsrPhysID - GetCursorData failed\r\n");
}

// Pucks have no mode; pens are in mode 0 at the tip and 1 at the eraser.
UINT WTInfoCsrMode(std::int32_t cursor, LPVOID lpOutput)
{
    // Tested before the output is looked at, so a puck's size query answers 0 as well. For a pen
    // tip the mode written is 0, but the answer is the item's size.
    if (IsPuck(cursor)) {
        TRACE_DEBUG("WTInfoCsrMode - IsPuck\r\n");
        return 0;
    }
    return DwordItem(lpOutput, IsEraserCursor(cursor) ? 1 : 0);
}

// Answers 0 for a size query too. The function still holds its place in kCursorItems, since the
// entries after it are found by position.
UINT WTInfoCsrMinPktData(std::int32_t, LPVOID)
{
    TRACE_DEBUG("WTInfoCsrMinPktData - Not applicable\r\n");
    return 0;
}

UINT WTInfoCsrMinButtons(std::int32_t, LPVOID)
{
    TRACE_DEBUG("WTInfoCsrMinButtons - Not applicable\r\n");
    return 0;
}

// Unlike the mode, this item exists for pucks: they get a capability word of 0 and a successful
// answer. A tip gets CRC_MULTIMODE, and an eraser adds CRC_INVERT to it.
UINT WTInfoCsrCapabilities(std::int32_t cursor, LPVOID lpOutput)
{
    const UINT capabilities =
        IsPuck(cursor) ? 0 : (IsEraserCursor(cursor) ? CRC_MULTIMODE | CRC_INVERT : CRC_MULTIMODE);
    return DwordItem(lpOutput, capabilities);
}

// The service holds the type in 16 bits; CursorItem widens it to the 32 bits of the item.
UINT WTInfoCsrType(std::int32_t cursor, LPVOID lpOutput)
{
    return CursorItem<std::uint16_t>(cursor, lpOutput, EParameterIDCursorType,
                                     "WTInfoCsrType - GetCursorData failed\r\n");
}

namespace {

using CursorField = UINT (*)(std::int32_t cursor, LPVOID output, int wide);

// The order is the CSR_ numbering less one, so an entry must not be moved: item 8, the system
// button map, is entry 7. Only the name and the button names use `wide`, which is why these two
// stand here without a lambda.
constexpr CursorField kCursorItems[] = {
    WTInfoCsrName,
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrActive(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrPktData(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrButtons(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrButtonBits(cursor, output); },
    CsrBtnNamesField,
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrButtonMap(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrSysBtnMap(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrNPButton(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrNPBtnMarks(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrNPResponse(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrTPButton(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrTPBtnMarks(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrTPResponse(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrPhysID(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrMode(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrMinPktData(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrMinButtons(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrCapabilities(cursor, output); },
    [](std::int32_t cursor, LPVOID output, int) { return WTInfoCsrType(cursor, output); },
};
// Catches a missing or extra entry, but not two entries that have changed places.
static_assert(std::size(kCursorItems) == CSR_TYPE);

}  // namespace

UINT WTInfoCsrCategory(std::int32_t cursor, UINT nIndex, LPVOID lpOutput, int wide)
{
    // Items count from 1 and the array from 0, so the callback must be given indices from 1 to
    // CSR_TYPE; an index of 0 would read before the array. It writes to the `output` it is handed,
    // which need not be the start of `lpOutput`.
    return WalkCategory(CSR_TYPE, nIndex, lpOutput,
                        [&](UINT index, LPVOID output) { return kCursorItems[index - 1](cursor, output, wide); });
}
