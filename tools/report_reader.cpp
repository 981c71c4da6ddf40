/*
 * Fills a report through two functions looked up in the loaded library, keeping item values as
 * undecoded bytes. ReadReport drives it: ReadSection asks for the items a table lists and ReadItem
 * fetches each one. Some answers steer later reads: a device's own section gives its cursor range,
 * and the interface section gives the number of extensions, so those sections must be read first.
 */
#include "tools/report_reader.h"

#include <cstring>

#include "include/wintab.h"
#include "tools/item_table.h"
#include "tools/tablet_ids.h"

namespace qor::report {
namespace {

using InfoFunction = UINT(WINAPI*)(UINT category, UINT index, LPVOID output);
using VersionFunction = BOOL(WINAPI*)(int kind, void* version);

// OrvelaVersion's kinds: 2 the library, 256 its interface constant, 261 the service.
struct VersionKind {
    int kind;
    const char* name;
};
constexpr VersionKind kVersionKinds[] = {{2, "library"}, {256, "interface"}, {261, "service"}};

template <typename Function>
Function Export(HMODULE library, const char* name)
{
    // A missing export stays null through both casts, which is what ReadReport tests for.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The size first, then a buffer of exactly that size: a record never lands anywhere smaller.
bool ReadItem(InfoFunction info, UINT category, UINT index, std::vector<std::uint8_t>& bytes)
{
    const UINT size = info(category, index, nullptr);
    if (size == 0)
        return false;
    bytes.assign(size, 0);
    const UINT written = info(category, index, bytes.data());
    if (written == 0)
        return false;
    // Keeps only what the second call reports as written: 12 bytes of a 256-byte buffer leave 12.
    // The cap at size stops a larger answer from growing the vector with bytes that were never
    // written.
    bytes.resize(written < size ? written : size);
    return true;
}

Section ReadSection(InfoFunction info, UINT category, std::span<const ItemSpec> specs)
{
    Section section{category, {}};
    for (const ItemSpec& spec : specs) {
        Item item{spec.name, spec.kind, {}};
        if (ReadItem(info, category, spec.index, item.bytes))
            section.items.push_back(std::move(item));
    }
    return section;
}

// The pointer leads into the section's own vector, so it holds only while the items are neither
// changed nor moved.
const Item* Find(const Section& section, const char* name)
{
    for (const Item& item : section.items)
        if (std::strcmp(item.name, name) == 0)
            return &item;
    return nullptr;
}

// Gives 0 when the item is absent or is not exactly four bytes, so a missing count makes the loops
// below run zero times.
std::uint32_t NumberOf(const Section& section, const char* name)
{
    const Item* item = Find(section, name);
    std::uint32_t value = 0;
    if (item && item->bytes.size() == sizeof value)
        std::memcpy(&value, item->bytes.data(), sizeof value);
    return value;
}

std::vector<Section> ReadCursors(InfoFunction info, const Section& device)
{
    std::vector<Section> cursors;
    const std::uint32_t first = NumberOf(device, "first_cursor");
    const std::uint32_t types = NumberOf(device, "cursor_types");
    // Cursor numbers run on from the device's first: first 3 with 3 types reads cursors 3, 4 and
    // 5.
    for (std::uint32_t n = first; n < first + types; ++n) {
        Section cursor = ReadSection(info, WTI_CURSORS + n, CursorItems());
        // A slot of the tablet's cursor range that holds no transducer has no type.
        if (Find(cursor, "type"))
            cursors.push_back(std::move(cursor));
    }
    return cursors;
}

std::vector<Device> ReadDevices(InfoFunction info, const std::vector<unsigned>& systemIds)
{
    std::vector<Device> devices;
    for (const unsigned n : systemIds) {
        // The system ID, not the place in the list, selects the category: IDs 0 and 4 read
        // WTI_DEVICES + 0 and + 4.
        Device device{n, ReadSection(info, WTI_DEVICES + n, DeviceItems()), {}};
        device.cursors = ReadCursors(info, device.info);
        devices.push_back(std::move(device));
    }
    return devices;
}

std::vector<Version> ReadVersions(VersionFunction orvelaVersion)
{
    std::vector<Version> versions;
    for (const VersionKind& kind : kVersionKinds) {
        unsigned char record[8] = {};
        Version version{kind.name};
        // On failure the version keeps its name with known false, so the writers can still list
        // it.
        if (orvelaVersion(kind.kind, record))
            version = {kind.name, true, record[0], record[1], record[2], record[3], record[4]};
        versions.push_back(version);
    }
    return versions;
}

}  // namespace

bool ReadReport(HMODULE library, Report& report)
{
    const auto info = Export<InfoFunction>(library, "WTInfoA");
    const auto orvelaVersion = Export<VersionFunction>(library, "OrvelaVersion");
    if (!info || !orvelaVersion)
        return false;
    report.versions = ReadVersions(orvelaVersion);
    report.interface = ReadSection(info, WTI_INTERFACE, InterfaceItems());
    report.status = ReadSection(info, WTI_STATUS, StatusItems());
    report.devices = ReadDevices(info, TabletSystemIds(library));
    report.defaultSystemContext = ReadSection(info, WTI_DEFSYSCTX, ContextItems());
    report.defaultDigitizingContext = ReadSection(info, WTI_DEFCONTEXT, ContextItems());
    const std::uint32_t extensions = NumberOf(report.interface, "extensions");
    // Extensions are appended while the other parts are assigned, so the report should come in
    // empty. One that answers nothing still gets a section, which keeps its number visible.
    for (std::uint32_t n = 0; n < extensions; ++n)
        report.extensions.push_back(ReadSection(info, WTI_EXTENSIONS + n, ExtensionItems()));
    return true;
}

}  // namespace qor::report
