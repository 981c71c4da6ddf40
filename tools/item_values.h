// What an item's bytes say, read the same way by both writers. Reads stop at the bytes the
// library wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/report_model.h"

namespace qor::report {

struct AxisValue {
    std::int32_t min, max;
    std::uint32_t units;
    double resolution;
};

std::string TextOf(const Item& item);
std::vector<std::string> NamesOf(const Item& item);
std::uint32_t NumberOf(const Item& item);  // also the byte of a Byte item
std::int32_t SignedOf(const Item& item);
double FixedOf(const Item& item);
std::vector<std::uint32_t> NumbersOf(const Item& item);  // also the bytes of a Bytes item
std::vector<AxisValue> AxesOf(const Item& item);
// "none", "inches", "centimeters", "circle", or the number.
std::string UnitsName(std::uint32_t units);
// What one unit of the axis is called when its resolution is read aloud: "lines per centimetre".
std::string PerUnitText(std::uint32_t units);
inline constexpr std::uint32_t kAllTablets = 0xFFFFFFFF;  // a device number

}  // namespace qor::report
