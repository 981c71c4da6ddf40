// WTI_STATUS: what the open contexts of all applications use at the moment.
#include <algorithm>
#include <iterator>

#include "access/button_table.h"
#include "access/device_counts.h"
#include "access/info_output.h"
#include "access/service_data.h"
#include "access/service_values.h"
#include "diag/trace.h"
#include "info/category_walk.h"
#include "info/info_categories.h"

namespace {

// Reported as it stands; the service is not asked for a rate.
constexpr std::uint32_t kPacketRate = 200;
constexpr std::uint32_t kSystemOnly = 1;
constexpr std::uint32_t kFirstFourButtons = 15;  // what STA_SYSBTNUSE reports when it cannot tell
// The service's answer for a transducer without a cursor number. It arrives as a successful read,
// so SystemButtonBits has to test for it separately.
constexpr std::uint16_t kUnmappedCursor = 65535;

// The service's function codes that the system button map turns into a mouse action.
constexpr std::uint32_t kSystemButtonFunctions[] = {1, 2, 3, 4, 5, 6, 7, 21, 22, 25, 26, 27, 28};

// What one context adds to the item; false when a read fails (its trace line written).
using ContextVisit = bool (*)(std::uint32_t systemId, std::uint32_t context, std::uint32_t& value);

// The shape of the status loops: every context of every tablet. A tablet count that cannot be read
// reports 0; a context count or a context value that cannot be read fails the item.
UINT EveryContext(LPVOID output, const char* countFailure, ContextVisit visit)
{
    // A size query returns before any request to the service, so it succeeds even when the
    // contexts cannot be read.
    if (output == nullptr)
        return kDwordSize;
    const std::uint32_t tablets = GetNumTablets(0);
    // One accumulator runs across all tablets, and a visit may add to it or OR bits into it. It
    // reaches the output only after the last context, so a failure halfway leaves the output
    // untouched.
    std::uint32_t value = 0;
    for (std::uint32_t index = 0; index < tablets; ++index) {
        // The loop index is a position; context requests need the tablet's system ID instead.
        const auto systemId = static_cast<std::uint32_t>(GetTabletSystemID(index));
        const std::uint16_t contexts = GetNumCtx(systemId);
        // 65535 marks a failed count. It must be caught before the sum or the inner loop, which
        // would otherwise take it for 65535 contexts.
        if (contexts == 65535) {
            TRACE_DEBUG("%s", countFailure);
            return 0;
        }
        // Without a visit the item is the plain number of contexts, and no context data is read:
        // tablets with 3 and 2 contexts give 5.
        if (visit == nullptr) {
            value += contexts;
            continue;
        }
        // Context numbers start again at 0 on each tablet, so a visit needs the system ID and the
        // context number together.
        for (std::uint32_t context = 0; context < contexts; ++context) {
            if (!visit(systemId, context, value))
                return 0;
        }
    }
    return PutDword(output, value);
}

bool CountSystemContext(std::uint32_t systemId, std::uint32_t context, std::uint32_t& count)
{
    const auto system = CtxValue<std::uint8_t>(systemId, context, EParameterIDSystemContext);
    if (!system) {
        TRACE_DEBUG("WTInfoStaSysCtxs - GetCtxData failed\r\n");
        return false;
    }
    // The comparison adds 0 or 1, so a flag byte of 4 still counts as one context.
    count += *system != 0;
    return true;
}

bool AddPacketData(std::uint32_t systemId, std::uint32_t context, std::uint32_t& items)
{
    const auto packetData = CtxValue<std::uint32_t>(systemId, context, EParameterIDPacketData);
    if (!packetData) {
        TRACE_DEBUG("WTInfoStaPktData - GetCtxData failed\r\n");
        return false;
    }
    // A union, not a sum: contexts asking for 0x3 and 0x6 give 0x7, and a bit that several
    // contexts share is reported once.
    items |= *packetData;
    return true;
}

// Merges the context's two button masks. Both are read before the accumulator changes, and either
// failed read fails the whole item.
bool AddButtonMasks(std::uint32_t systemId, std::uint32_t context, std::uint32_t& buttons)
{
    const auto down = CtxValue<std::uint32_t>(systemId, context, EParameterIDButtonMask1);
    if (!down) {
        TRACE_DEBUG("WTInfoStaButtonUse - GetCtxData failed (EParameterIDButtonMask1)\r\n");
        return false;
    }
    const auto up = CtxValue<std::uint32_t>(systemId, context, EParameterIDButtonMask2);
    if (!up) {
        TRACE_DEBUG("WTInfoStaButtonUse - GetCtxData failed (EParameterIDButtonMask2)\r\n");
        return false;
    }
    // Masks of 0x1 and 0x4 add 0x5 to the union.
    buttons |= *down | *up;
    return true;
}

// The buttons of the cursor last used on any tablet that are bound to a system (mouse) function.
std::optional<std::uint32_t> SystemButtonBits()
{
    // Each answer is the key to the next question: last tablet, last transducer on it, that
    // transducer's cursor number, the cursor's button table, and then the function of each button.
    // Any break in the chain gives nullopt, which WTInfoStaSysBtnUse replaces with its fallback.
    const ChainKey system[] = {{EObjectIDSystem}};
    const std::optional<std::uint16_t> tablet = GetAnswerWord(system, {EParameterIDLastTabletUsed});
    if (!tablet) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDLastTabletUsed,Get)\r\n");
        return std::nullopt;
    }
    const ChainKey tabletKey[] = {{EObjectIDTablet, *tablet}};
    const std::optional<std::uint16_t> transducer = GetAnswerWord(tabletKey, {EParameterIDLastTransducerUsed});
    if (!transducer) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDLastTransducerUsed,Get)\r\n");
        return std::nullopt;
    }
    const ChainKey root[] = {{EObjectIDTAA}};
    // The transducer travels in the parameter key, since the root object is asked to translate it
    // into a cursor number.
    const std::optional<std::uint16_t> cursor = GetAnswerWord(root, {EParameterIDTAAIDForIndex, *transducer});
    if (!cursor) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDTAAIDForIndex,Get)\r\n");
        return std::nullopt;
    }
    // Must come before the button table is built, because 65535 is no cursor number to look up.
    if (*cursor == kUnmappedCursor) {
        TRACE_DEBUG("WTInfoStaSysBtnUse - wWintabTransducerIndex not mapped\r\n");
        return std::nullopt;
    }
    ButtonTable table;
    if (!CreateWintabToOrvelaButtonTable(*cursor, table)) {
        TRACE_DEBUG("WTInfoStaSysBtnUse - CreateWintabToOrvelaButtonTable failed\r\n");
        return std::nullopt;
    }
    std::uint32_t bits = 0;
    // Bit n stands for the table's button n, while the service is asked by the control stored in
    // entries[n]. Functions 1, 9 and 3 on three buttons give bits 0 and 2, that is 0x5.
    for (std::uint16_t button = 0; button < table.count; ++button) {
        // The service takes the cursor number for the slot of its own tablet.
        const auto function = ControlValue<std::uint32_t>(*tablet, *cursor, table.entries[button], EParameterIDFunction);
        if (!function) {
            TRACE_DEBUG("WTInfoStaSysBtnUse - GetControlData failed\r\n");
            // Bits already found are dropped, so the caller gets either the full map or the
            // fallback, not a partial one.
            return std::nullopt;
        }
        // The remainder keeps the shift below the width of the 32-bit mask; button 33 would land
        // on bit 1.
        if (std::ranges::find(kSystemButtonFunctions, *function) != std::end(kSystemButtonFunctions))
            bits |= 1u << (button % 32);
    }
    // 0 is a valid result, meaning that no button has a system function; it does not trigger the
    // fallback.
    return bits;
}

}  // namespace

UINT WTInfoStaContexts(LPVOID lpOutput)
{
    // The null visit selects the plain count.
    return EveryContext(lpOutput, "WTInfoStaContexts - GetNumCtx failed\r\n", nullptr);
}

UINT WTInfoStaSysCtxs(LPVOID lpOutput)
{
    return EveryContext(lpOutput, "WTInfoStaSysCtxs - GetNumCtx failed\r\n", CountSystemContext);
}

UINT WTInfoStaPktRate(LPVOID lpOutput) { return DwordItem(lpOutput, kPacketRate); }

UINT WTInfoStaPktData(LPVOID lpOutput)
{
    return EveryContext(lpOutput, "WTInfoStaPktData - GetNumCtx failed\r\n", AddPacketData);
}

UINT WTInfoStaManagers(LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    const ChainKey root[] = {{EObjectIDTAA}};
    // The number of managers at present, in contrast to the maximum that WTInfoIfcNManagers
    // reports.
    const std::optional<std::uint16_t> count = GetAnswerWord(root, {EParameterIDUser, EParameterIDCount});
    if (!count) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDUser-EParameterIDCount,Get)\r\n");
        return 0;
    }
    return PutDword(lpOutput, *count);
}

UINT WTInfoStaSystem(LPVOID lpOutput) { return DwordItem(lpOutput, kSystemOnly); }

UINT WTInfoStaButtonUse(LPVOID lpOutput)
{
    return EveryContext(lpOutput, "WTInfoStaButtonUse - GetNumCtx failed\r\n", AddButtonMasks);
}

UINT WTInfoStaSysBtnUse(LPVOID lpOutput)
{
    if (lpOutput == nullptr)
        return kDwordSize;
    // A failed lookup still answers a full DWORD, holding 15 (bits 0 to 3), so the caller cannot
    // tell it from a real map of those four buttons.
    return PutDword(lpOutput, SystemButtonBits().value_or(kFirstFourButtons));
}

namespace {

using StatusItem = UINT (*)(LPVOID output);

// Ordered by the STA_ constants, with index 1 first. None of these items is text, so the handlers
// take no width argument.
constexpr StatusItem kStatusItems[] = {
    WTInfoStaContexts, WTInfoStaSysCtxs, WTInfoStaPktRate,   WTInfoStaPktData,
    WTInfoStaManagers, WTInfoStaSystem,  WTInfoStaButtonUse, WTInfoStaSysBtnUse,
};
// Checks the number of entries only; their order has to be kept by hand.
static_assert(std::size(kStatusItems) == STA_SYSBTNUSE);

}  // namespace

UINT WTInfoStaCategory(UINT nIndex, LPVOID lpOutput)
{
    // The table starts at index 1, so index 0 must be dealt with by WalkCategory and not reach
    // this lambda.
    return WalkCategory(STA_SYSBTNUSE, nIndex, lpOutput,
                        [](UINT index, LPVOID output) { return kStatusItems[index - 1](output); });
}
