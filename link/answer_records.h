// The fixed-size answers that CEventPacket::UnPackData reads as typed values.
#pragma once

#include <cstdint>

#include "settings/map_references.h"

// A version as the service and the library state it: 7.5.1.43 is major 7, minor 5, revision 1,
// build 43 (the stage codes the letter of a version text, 5 for none).
struct VersionRecord {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::uint8_t revision = 0;
    std::uint8_t stage = 0;
    std::uint8_t build = 0;

    friend bool operator==(const VersionRecord&, const VersionRecord&) = default;
};
static_assert(sizeof(VersionRecord) == 5);
