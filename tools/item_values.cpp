#include "tools/item_values.h"

#include <algorithm>

#include "include/wintab.h"

namespace qor::report {
namespace {

// A little-endian number of up to four bytes: 16-bit items (the versions) are two bytes long.
std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // Bytes 34 12 (hex) give 0x1234, and a start past the end gives 0. Each byte is widened before
    // the shift, so a high fourth byte stays unsigned.
    for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

constexpr const char* kUnitNames[] = {"none", "inches", "centimeters", "circle"};
// Lines of a length; of a turn, its steps.
constexpr const char* kPerUnit[] = {"per unit", "lines per inch", "lines per centimetre", "per circle"};

}  // namespace

std::string TextOf(const Item& item)
{
    const auto end = std::find(item.bytes.begin(), item.bytes.end(), 0);
    return std::string(item.bytes.begin(), end);
}

std::vector<std::string> NamesOf(const Item& item)
{
    std::vector<std::string> names;
    auto at = item.bytes.begin();
    while (at != item.bytes.end() && *at != 0) {
        const auto end = std::find(at, item.bytes.end(), 0);
        names.emplace_back(at, end);
        // A last string without a terminator is still taken; stepping past the end is avoided by
        // stopping there.
        at = end == item.bytes.end() ? end : end + 1;
    }
    return names;
}

std::uint32_t NumberOf(const Item& item)
{
    if (item.kind == Kind::Byte)
        return item.bytes.empty() ? 0 : item.bytes[0];
    return Word(item.bytes, 0);
}

std::int32_t SignedOf(const Item& item) { return static_cast<std::int32_t>(Word(item.bytes, 0)); }

// The low 16 bits are the fraction: 0x00018000 gives 1.5.
double FixedOf(const Item& item) { return Word(item.bytes, 0) / 65536.0; }

std::vector<std::uint32_t> NumbersOf(const Item& item)
{
    if (item.kind == Kind::Bytes)
        return {item.bytes.begin(), item.bytes.end()};
    std::vector<std::uint32_t> numbers;
    // Only whole numbers are taken: ten bytes give two, and the last two bytes are dropped.
    for (std::size_t at = 0; at + 4 <= item.bytes.size(); at += 4)
        numbers.push_back(Word(item.bytes, at));
    return numbers;
}

std::vector<AxisValue> AxesOf(const Item& item)
{
    std::vector<AxisValue> axes;
    for (std::size_t at = 0; at + sizeof(AXIS) <= item.bytes.size(); at += sizeof(AXIS))
        axes.push_back({static_cast<std::int32_t>(Word(item.bytes, at)),
                        static_cast<std::int32_t>(Word(item.bytes, at + 4)), Word(item.bytes, at + 8),
                        Word(item.bytes, at + 12) / 65536.0});
    return axes;
}

std::string UnitsName(std::uint32_t units)
{
    return units < std::size(kUnitNames) ? kUnitNames[units] : std::to_string(units);
}

std::string PerUnitText(std::uint32_t units)
{
    return units < std::size(kPerUnit) ? kPerUnit[units] : "per unit " + std::to_string(units);
}

}  // namespace qor::report
