// The lines of a call record, formatted without any operating system: the platform side only
// decides where they go.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace qor {

// One call as the frame hands it to the dump. The caller's buffer is read only through
// `bytes` (null: no buffer) and shown only as `address`, its address in the process. Addresses
// and context handles are shown as the process's runtime prints a pointer: `pointerDigits`
// upper-case hexadecimal digits, 8 in a 32-bit process and 16 in a 64-bit one.
//
// The bytes that may be read are those the call reported: for a WTInfoA category the count
// WTInfoA returned (`contextOrResult`), for the calls of codes 997 and 998 one LOGCONTEXTA.
// A field outside that extent is left out of the record.
struct DumpCall {
    std::string_view label;
    uint32_t contextOrResult;
    const unsigned char* bytes;
    uint64_t address;
    int32_t value;
    uint32_t categoryCode;
    uint32_t index;
    uint32_t bufferSize;
    uint32_t pointerDigits = 8;
};

// Receives each finished line of a record, in order: its bytes, ending in a line feed unless
// the line was cut at 199 characters. Never an empty line.
using DumpLineSink = std::function<void(std::string_view line)>;

void FormatCallRecord(const DumpCall& call, const DumpLineSink& sink);

}  // namespace qor
