#include "api/wide_context.h"

#include <cstring>

namespace qor {
namespace {

constexpr int kNameChars = LCNAMELEN - 1;  // room left beside the terminator

// Bytes of an ANSI text that fit in limit without splitting a double-byte character.
int FittingAnsiBytes(const char* text, int length, int limit)
{
    int used = 0;
    while (used < length) {
        const int step = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(text[used])) ? 2 : 1;
        if (used + step > limit)
            break;
        used += step;
    }
    return used;
}

}  // namespace

LOGCONTEXTA NarrowLogContext(const LOGCONTEXTW& wide)
{
    LOGCONTEXTA narrow = {};
    // Convert the whole name first, then cut it: a conversion into a buffer that is too small
    // fails instead of cutting. The caller's name need not be terminated.
    wchar_t name[LCNAMELEN + 1] = {};
    std::memcpy(name, wide.lcName, sizeof wide.lcName);
    char converted[LCNAMELEN * 4 + 1] = {};
    const int bytes = WideCharToMultiByte(CP_ACP, 0, name, -1, converted, sizeof converted - 1,
                                          nullptr, nullptr);
    const int length = bytes > 0 ? static_cast<int>(std::strlen(converted)) : 0;
    std::memcpy(narrow.lcName, converted, FittingAnsiBytes(converted, length, kNameChars));
    std::memcpy(&narrow.lcOptions, &wide.lcOptions, kLogContextTailBytes);
    return narrow;
}

void WidenLogContextInto(const LOGCONTEXTA& narrow, LOGCONTEXTW& wide)
{
    char name[LCNAMELEN + 1] = {};
    std::memcpy(name, narrow.lcName, sizeof narrow.lcName);
    wchar_t converted[LCNAMELEN + 1] = {};
    const int units = MultiByteToWideChar(CP_ACP, 0, name, -1, converted, LCNAMELEN + 1);
    std::memset(wide.lcName, 0, sizeof wide.lcName);
    if (units > 0)
        std::memcpy(wide.lcName, converted, sizeof(wchar_t) * wcsnlen(converted, kNameChars));
    std::memcpy(&wide.lcOptions, &narrow.lcOptions, kLogContextTailBytes);
}

}  // namespace qor
