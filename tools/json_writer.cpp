/*
 * Turns a gathered report into one JSON tree, decoding each item's raw bytes by its kind on the
 * way. ToJson walks the report top down, SectionJson makes an object of each category, and
 * ValueJson picks the reader that suits an item. Key order is part of the result, since the
 * ordered JSON type keeps members as inserted.
 */
#include "tools/json_writer.h"

#include "include/wintab.h"
#include "tools/item_values.h"

namespace qor::report {
namespace {

using Json = nlohmann::ordered_json;

Json AxisJson(const AxisValue& axis)
{
    // A braced list whose elements are all pairs led by a string becomes an object, not an array.
    return {{"min", axis.min}, {"max", axis.max}, {"units", UnitsName(axis.units)}, {"resolution", axis.resolution}};
}

Json ValueJson(const Item& item)
{
    switch (item.kind) {
    case Kind::Text:
        return TextOf(item);
    case Kind::Names:
        return NamesOf(item);
    case Kind::Number:
    case Kind::Mask:
    case Kind::Byte:
        return NumberOf(item);
    case Kind::Signed:
    case Kind::Device:
        return SignedOf(item);
    case Kind::Fixed:
        return FixedOf(item);
    case Kind::Bytes:
    case Kind::Numbers:
        return NumbersOf(item);
    case Kind::Axis: {
        const auto axes = AxesOf(item);
        // A lone axis without a record becomes null, while a list of axes without records stays an
        // empty array.
        return axes.empty() ? Json() : AxisJson(axes.front());
    }
    case Kind::Axes: {
        Json axes = Json::array();
        for (const AxisValue& axis : AxesOf(item))
            axes.push_back(AxisJson(axis));
        return axes;
    }
    }
    return {};
}

// The caller's object may already hold members such as "number"; they stay ahead of the items.
Json SectionJson(const Section& section, Json object = Json::object())
{
    for (const Item& item : section.items)
        object[item.name] = ValueJson(item);
    return object;
}

}  // namespace

Json ToJson(const Report& report)
{
    Json versions = Json::object();
    for (const Version& v : report.versions)
        versions[v.name] = v.known ? Json{{"major", v.major}, {"minor", v.minor}, {"revision", v.revision},
                                          {"stage", v.stage}, {"build", v.build}}
                                   : Json();
    // Starting from an explicit array makes a report without devices give [] instead of null.
    Json devices = Json::array();
    for (const Device& device : report.devices) {
        Json cursors = Json::array();
        for (const Section& cursor : device.cursors)
            cursors.push_back(SectionJson(cursor, {{"number", cursor.category - WTI_CURSORS}}));
        Json entry = SectionJson(device.info, {{"number", device.number}});
        entry["cursors"] = std::move(cursors);
        devices.push_back(std::move(entry));
    }
    Json extensions = Json::array();
    for (const Section& extension : report.extensions)
        extensions.push_back(SectionJson(extension, {{"number", extension.category - WTI_EXTENSIONS}}));
    return {
        {"versions", std::move(versions)},
        {"interface", SectionJson(report.interface)},
        {"status", SectionJson(report.status)},
        {"devices", std::move(devices)},
        {"default_contexts",
         {{"system", SectionJson(report.defaultSystemContext)},
          {"digitizing", SectionJson(report.defaultDigitizingContext)}}},
        {"extensions", std::move(extensions)},
    };
}

}  // namespace qor::report
