/*
 * Routes a WTInfo request to the code that answers its category. A table of inclusive category
 * ranges is searched from the top, and the first match turns the category into a device, cursor or
 * extension number and passes index, output and width on. Category 0 stands apart: it is answered
 * with a size computed from cursor items before the table is consulted. A category that no range
 * covers is traced and answers 0.
 */
#include "info/wtinfo_dispatch.h"

#include <cstdint>

#include "context_record/default_context.h"
#include "diag/trace.h"
#include "include/wintab.h"
#include "info/info_categories.h"
#include "info/info_handlers.h"

namespace {

// Stands in for a device number in categories 3 and 4, which name no particular device.
constexpr std::int32_t kAllDevices = -1;
constexpr int kDigitizing = 1;
constexpr int kSystem = 0;

using CategoryRoute = UINT (*)(UINT category, UINT index, LPVOID output, int wide);

// Both ends belong to the range.
struct CategoryRange {
    UINT first;
    UINT last;
    CategoryRoute route;
};

// The subtraction may wrap, and the cast turns the result into a negative number: 99 - 100 gives
// 0xFFFFFFFF, which is -1, and 194 - 200 gives -6.
std::int32_t Offset(UINT category, UINT base) { return static_cast<std::int32_t>(category - base); }

// Tested in order. The device range starts one below its base (99 is device −1) and ends at 193;
// the cursor range starts at 194 (cursor numbers −6 to −1, then 0 from 200 on).
constexpr CategoryRange kCategoryRanges[] = {
    {WTI_INTERFACE, WTI_INTERFACE,
     [](UINT, UINT index, LPVOID output, int wide) { return WTInfoIfcCategory(index, output, wide); }},
    {WTI_STATUS, WTI_STATUS, [](UINT, UINT index, LPVOID output, int) { return WTInfoStaCategory(index, output); }},
    {WTI_DEFCONTEXT, WTI_DEFCONTEXT,
     [](UINT, UINT index, LPVOID output, int wide) {
         return GetWTDefaultContext(kAllDevices, kDigitizing, index, output, wide);
     }},
    {WTI_DEFSYSCTX, WTI_DEFSYSCTX,
     [](UINT, UINT index, LPVOID output, int wide) {
         return GetWTDefaultContext(kAllDevices, kSystem, index, output, wide);
     }},
    {99, 193,
     [](UINT category, UINT index, LPVOID output, int wide) {
         return WTInfoDvcCategory(Offset(category, WTI_DEVICES), index, output, wide);
     }},
    {194, 299,
     [](UINT category, UINT index, LPVOID output, int wide) {
         return WTInfoCsrCategory(Offset(category, WTI_CURSORS), index, output, wide);
     }},
    {WTI_EXTENSIONS, 399,
     [](UINT category, UINT index, LPVOID output, int wide) {
         return WTInfoExtCategory(Offset(category, WTI_EXTENSIONS), index, output, wide);
     }},
    {WTI_DDCTXS, 499,
     [](UINT category, UINT index, LPVOID output, int wide) {
         // Category 402 asks for the digitizing default context of device 2; 502 takes the next
         // entry and asks for its system context.
         return GetWTDefaultContext(Offset(category, WTI_DDCTXS), kDigitizing, index, output, wide);
     }},
    {WTI_DSCTXS, 599,
     [](UINT category, UINT index, LPVOID output, int wide) {
         return GetWTDefaultContext(Offset(category, WTI_DSCTXS), kSystem, index, output, wide);
     }},
};

// Category 0: the size of the largest category record, cursor 0's.
UINT LargestRecordSize(int wide)
{
    std::uint16_t version = 0;
    // Only success matters here, as the version itself is not used: when it cannot be read, the
    // size is reported as 0.
    if (WTInfoIfcSpecVersion(&version) == 0) {
        TRACE_DEBUG("WTInfoDispatchToCorrectCategory - WTInfoIfcSpecVersion failed\r\n");
        return 0;
    }
    // The null output makes each cursor item answer its size without writing, and the sizes are
    // added up. The width is passed along because text items take more bytes in wide form.
    UINT total = 0;
    for (UINT index = CSR_NAME; index <= CSR_TYPE; ++index)
        total += WTInfoCsrCategory(0, index, nullptr, wide);
    return total;
}

}  // namespace

UINT WTInfoDispatchToCorrectCategory(UINT wCategory, UINT nIndex, LPVOID lpOutput, int wide)
{
    // The index and the output play no part in category 0; only a size is returned and nothing is
    // written.
    if (wCategory == 0)
        return LargestRecordSize(wide);
    for (const CategoryRange& range : kCategoryRanges) {
        if (wCategory >= range.first && wCategory <= range.last)
            return range.route(wCategory, nIndex, lpOutput, wide);
    }
    // Reached for the gaps in the table, 5 to 98 and 600 upwards.
    TRACE_DEBUG("Unknown Category %i\r\n", static_cast<int>(wCategory));
    return 0;
}
