/*
 * Looks a category number up in a table of inclusive ranges that do not overlap, and answers a
 * label with the offset from the range's base.
 */
#include "api/info_dump_category.h"

namespace qor {
namespace {

struct CategoryRange {
    uint32_t first, last, base;
    const char* label;
};

// The device range begins one below its base, so category 99 dumps as device -1.
constexpr CategoryRange kCategoryRanges[] = {
    {1, 1, 1, "INFO WTI_INTERFACE"},     {2, 2, 2, "INFO WTI_STATUS"},
    {3, 3, 3, "INFO WTI_DEFCONTEXT"},    {4, 4, 4, "INFO WTI_DEFSYSCTX"},
    {99, 193, 100, "INFO WTI_DEVICES"},  {194, 299, 200, "INFO WTI_CURSORS"},
    {300, 399, 300, "INFO WTI_EXTENSIONS"}, {400, 499, 400, "INFO WTI_DDCTXS"},
    {500, 599, 500, "INFO WTI_DSCTXS"},
};

}  // namespace

InfoDumpCategory ClassifyInfoCategory(uint32_t wCategory)
{
    for (const auto& range : kCategoryRanges) {
        // Category 250 gives 50 with base 200. For 99 the unsigned 99 - 100 wraps, and the cast
        // makes it -1.
        if (wCategory >= range.first && wCategory <= range.last)
            return {range.label, static_cast<int32_t>(wCategory - range.base), range.base};
    }
    // Reached by 0, 5 to 98, and 600 upwards.
    return {"INFO Unknown", 0, wCategory};
}

}  // namespace qor
