// The report as the tools see it: each WTInfo item kept as the bytes WTInfoA wrote, with the
// kind that says how to read them. The writers decode; the readers only gather.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor::report {

enum class Kind {
    Text,     // a terminated narrow string
    Names,    // terminated strings, then an empty one
    Number,   // UINT or DWORD
    Signed,   // LONG or int
    Device,   // a device number; −1 for all tablets
    Mask,     // a bit mask, shown in hex
    Fixed,    // FIX32, 16.16
    Byte,     // one BYTE
    Bytes,    // BYTE array (button maps)
    Numbers,  // UINT array (pressure marks, response curves, sizes)
    Axis,     // one AXIS record
    Axes,     // AXIS records (orientation, rotation, an extension's axes)
};

struct Item {
    const char* name;
    Kind kind;
    std::vector<std::uint8_t> bytes;
};

// One category's items that answered; an item that failed is left out.
struct Section {
    unsigned category = 0;
    std::vector<Item> items;
};

struct Version {
    const char* name;
    bool known = false;
    unsigned major = 0, minor = 0, revision = 0, stage = 0, build = 0;
};

struct Device {
    unsigned number = 0;
    Section info;
    std::vector<Section> cursors;
};

struct Report {
    std::vector<Version> versions;
    Section interface;
    Section status;
    std::vector<Device> devices;
    Section defaultSystemContext;
    Section defaultDigitizingContext;
    std::vector<Section> extensions;
};

}  // namespace qor::report
