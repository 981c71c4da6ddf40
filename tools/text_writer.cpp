/*
 * Prints a report as aligned lines of label and value. WriteText sets the order of the sections,
 * WriteSection lays out one of them, and ValueText decodes an item by its kind into a single line.
 * Values are shortened or named for reading here, where the JSON writer keeps them as plain data.
 */
#include "tools/text_writer.h"

#include <string>

#include "include/wintab.h"
#include "tools/item_values.h"

namespace qor::report {
namespace {

std::string AxisText(const AxisValue& axis)
{
    std::string text = std::to_string(axis.min) + " to " + std::to_string(axis.max);
    // Without a unit there is nothing to state the resolution against, so only the range is shown.
    if (axis.units != TU_NONE) {
        char resolution[32];
        std::snprintf(resolution, sizeof resolution, ", %g ", axis.resolution);
        text += resolution + PerUnitText(axis.units);
    }
    return text;
}

template <typename Range>
std::string Joined(const Range& values, const char* separator)
{
    std::string text;
    // The separator goes in only once text has content, so none leads or trails: two names give
    // "a, b".
    for (const auto& value : values)
        text += (text.empty() ? "" : separator) + std::string(value);
    return text;
}

std::string ValueText(const Item& item)
{
    char hex[16];
    switch (item.kind) {
    case Kind::Text:
        return TextOf(item);
    case Kind::Names:
        return Joined(NamesOf(item), ", ");
    case Kind::Number:
    case Kind::Byte:
        return std::to_string(NumberOf(item));
    case Kind::Signed:
        return std::to_string(SignedOf(item));
    case Kind::Device:
        // The all-tablets value is −1 seen as unsigned, so it is caught before it could print as
        // 4294967295.
        return NumberOf(item) == kAllTablets ? "all tablets" : std::to_string(NumberOf(item));
    case Kind::Mask:
        std::snprintf(hex, sizeof hex, "0x%08X", NumberOf(item));
        return hex;
    case Kind::Fixed: {
        char fixed[32];
        std::snprintf(fixed, sizeof fixed, "%g", FixedOf(item));
        return fixed;
    }
    case Kind::Bytes:
    case Kind::Numbers: {
        const auto numbers = NumbersOf(item);
        // A response curve has hundreds of points: its length and ends tell enough here.
        if (numbers.size() > 32)
            return std::to_string(numbers.size()) + " points, " + std::to_string(numbers.front()) + " to " +
                   std::to_string(numbers.back());
        std::string text;
        for (const std::uint32_t number : numbers)
            text += (text.empty() ? "" : " ") + std::to_string(number);
        return text;
    }
    case Kind::Axis:
    case Kind::Axes: {
        std::string text;
        for (const AxisValue& axis : AxesOf(item))
            text += (text.empty() ? "" : "; ") + AxisText(axis);
        return text;
    }
    }
    return {};
}

void WriteSection(std::FILE* out, const char* heading, const Section& section, int indent)
{
    std::fprintf(out, "%*s%s\n", indent, "", heading);
    for (const Item& item : section.items) {
        std::string label = item.name;
        // Works on a copy, so "first_cursor" prints as "first cursor" while the item's name stays
        // intact for lookups and JSON keys.
        for (char& c : label)
            c = c == '_' ? ' ' : c;
        // Padding and label width add up to 30 columns at either indent, 2 + 28 or 4 + 26, so
        // values line up with each other and with the version lines. A longer label pushes its
        // value right and is not cut.
        std::fprintf(out, "%*s%-*s %s\n", indent + 2, "", 28 - indent, label.c_str(), ValueText(item).c_str());
    }
}

}  // namespace

void WriteText(const Report& report, std::FILE* out)
{
    // Nothing in the report backs this line: the caller must have found the service answering
    // first, as tablet_report does.
    std::fprintf(out, "%-30s running\n", "tablet service");
    for (const Version& v : report.versions) {
        const std::string what = std::string(v.name) + " version";
        if (v.known)
            std::fprintf(out, "%-30s %u.%u.%u (stage %u, build %u)\n", what.c_str(), v.major, v.minor, v.revision,
                         v.stage, v.build);
        else
            std::fprintf(out, "%-30s unavailable\n", what.c_str());
    }
    WriteSection(out, "interface", report.interface, 0);
    WriteSection(out, "status", report.status, 0);
    for (const Device& device : report.devices) {
        // The temporary heading string lives until the call returns, so its c_str() stays valid
        // throughout.
        WriteSection(out, ("device " + std::to_string(device.number)).c_str(), device.info, 0);
        for (const Section& cursor : device.cursors)
            WriteSection(out, ("cursor " + std::to_string(cursor.category - WTI_CURSORS)).c_str(), cursor, 2);
    }
    WriteSection(out, "default system context", report.defaultSystemContext, 0);
    WriteSection(out, "default digitizing context", report.defaultDigitizingContext, 0);
    for (const Section& extension : report.extensions)
        WriteSection(out, ("extension " + std::to_string(extension.category - WTI_EXTENSIONS)).c_str(), extension, 0);
}

}  // namespace qor::report
