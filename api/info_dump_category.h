// How a WTInfoA call is labelled in the call-record dump: by the range its category falls in.
#pragma once

#include <cstdint>

namespace qor {

struct InfoDumpCategory {
    const char* label;
    int32_t value;          // the category's offset from its base
    uint32_t categoryCode;  // the base, or the category itself when it is unknown
};

InfoDumpCategory ClassifyInfoCategory(uint32_t wCategory);

}  // namespace qor
