#include "access/info_strings.h"

#include <cstring>

namespace {

constexpr UINT kMostUnits = 4096;  // the button-name list's

}  // namespace

UINT PutInfoString(const char* text, std::size_t capacity, LPVOID output, int wide, UINT units)
{
    const std::size_t length = strnlen(text, capacity);
    if (!wide) {
        const std::size_t kept = length < units ? length : units - 1;
        std::memcpy(output, text, kept);
        static_cast<char*>(output)[kept] = 0;
        return static_cast<UINT>(kept + 1);
    }
    // Converted into a local first: a conversion that does not fit leaves the output alone.
    WCHAR converted[kMostUnits];
    const int limit = static_cast<int>(units < kMostUnits ? units : kMostUnits);
    int written = 0;
    if (length != 0) {
        written = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), converted, limit - 1);
        if (written <= 0)
            return 0;
    }
    converted[written] = 0;
    const std::size_t bytes = (static_cast<std::size_t>(written) + 1) * sizeof(WCHAR);
    std::memcpy(output, converted, bytes);
    return static_cast<UINT>(bytes);
}

UINT PutInfoStringList(const char* list, std::size_t length, LPVOID output, int wide)
{
    const std::size_t kept = length < kMostUnits ? length : kMostUnits;
    if (!wide) {
        std::memcpy(output, list, kept);
        return static_cast<UINT>(kept);
    }
    // Each byte gives at most one unit, so the whole list always fits.
    WCHAR converted[kMostUnits];
    const int written = MultiByteToWideChar(CP_ACP, 0, list, static_cast<int>(kept), converted, kMostUnits);
    if (written <= 0)
        return 0;
    const std::size_t bytes = static_cast<std::size_t>(written) * sizeof(WCHAR);
    std::memcpy(output, converted, bytes);
    return static_cast<UINT>(bytes);
}
