/*
 * LayOut writes the items selected by packetData in rising order of their PK_ bits, each absolute
 * or relative to the previous packet. The changed word is patched in once the rest is written.
 * PacketSize and OffsetOf walk the same bits without writing, so ItemSize must agree with what
 * AppendItem appends for each item.
 */
#include "service/model/packet_layout.h"

#include <bit>

#include "include/wintab.h"
#include "service/model/value_bytes.h"

namespace qor::service::model {
namespace {

// Mode bits outside this mask are ignored, so context, status, time, changed, serial number and
// cursor stay absolute.
constexpr std::uint32_t kRelativeItems =
    PK_BUTTONS | PK_X | PK_Y | PK_Z | PK_NORMAL_PRESSURE | PK_TANGENT_PRESSURE | PK_ORIENTATION | PK_ROTATION;
// The 14 bits from PK_CONTEXT to PK_ROTATION.
constexpr std::uint32_t kAllItems = 0x3FFF;

// Orientation and rotation are three 32-bit words, everything else is one.
std::size_t ItemSize(std::uint32_t item) { return item == PK_ORIENTATION || item == PK_ROTATION ? 12 : 4; }

// Relative buttons: the lowest button that went down or up, in the low word, what it did in
// the high word.
std::uint32_t ButtonEvent(std::uint32_t now, std::uint32_t before)
{
    const std::uint32_t changed = now ^ before;
    // Returning here also keeps countr_zero from seeing 0, for which it gives 32, too large a
    // shift for the line after it.
    if (changed == 0)
        return TBN_NONE << 16;
    const auto button = static_cast<std::uint32_t>(std::countr_zero(changed));
    // Going from buttons 0b001 to 0b100 changes bits 0 and 2; the lowest is 0 and is now clear, so
    // the result is TBN_UP with button 0. The press of button 2 is not in this event.
    return ((now >> button & 1) != 0 ? TBN_DOWN : TBN_UP) << 16 | button;
}

void AppendItem(std::vector<std::uint8_t>& bytes, std::uint32_t item, const PacketItems& now, const PacketItems& base,
                bool relative)
{
    // Differences wrap as 32-bit words do.
    const auto word = [&](auto current, auto previous) {
        // Both sides become unsigned before subtracting, since signed overflow is undefined. A
        // move of x from 100 to 97 gives 0xFFFFFFFD, which reads as −3.
        const auto value = static_cast<std::uint32_t>(current);
        return relative ? value - static_cast<std::uint32_t>(previous) : value;
    };
    const auto value = [&](auto field) { return word(now.*field, base.*field); };
    const auto triple = [&](std::array<std::int32_t, 3> PacketItems::*field) {
        for (std::size_t i = 0; i < 3; ++i)
            Append(bytes, word((now.*field)[i], (base.*field)[i]));
    };
    switch (item) {
    case PK_CONTEXT: return Append(bytes, now.context);
    case PK_STATUS: return Append(bytes, now.status);
    case PK_TIME: return Append(bytes, now.time);
    // The placeholder keeps the items after it at their proper offsets.
    case PK_CHANGED: return Append(bytes, std::uint32_t{0});  // filled in by LayOut
    case PK_SERIAL_NUMBER: return Append(bytes, now.serial);
    case PK_CURSOR: return Append(bytes, now.cursor);
    case PK_BUTTONS: return Append(bytes, relative ? ButtonEvent(now.buttons, base.buttons) : now.buttons);
    case PK_X: return Append(bytes, value(&PacketItems::x));
    case PK_Y: return Append(bytes, value(&PacketItems::y));
    case PK_Z: return Append(bytes, value(&PacketItems::z));
    case PK_NORMAL_PRESSURE: return Append(bytes, value(&PacketItems::pressure));
    case PK_TANGENT_PRESSURE: return Append(bytes, value(&PacketItems::tangentPressure));
    case PK_ORIENTATION: return triple(&PacketItems::orientation);
    case PK_ROTATION: return triple(&PacketItems::rotation);
    default: return;
    }
}

// `wanted` must be a single PK_ bit. With context, time and changed selected, PK_CHANGED lies at 4
// + 4 = 8.
std::optional<std::size_t> OffsetOf(std::uint32_t wanted, std::uint32_t packetData)
{
    if ((packetData & wanted) == 0)
        return std::nullopt;
    std::size_t offset = 0;
    for (std::uint32_t item = 1; item < wanted; item <<= 1) {
        if ((packetData & item) != 0)
            offset += ItemSize(item);
    }
    return offset;
}

}  // namespace

// Values are compared in absolute form, so the result is the same whatever the packet mode.
std::uint32_t ChangedItems(const PacketItems& now, const PacketItems& before)
{
    const std::pair<bool, std::uint32_t> items[] = {
        {now.context != before.context, PK_CONTEXT},
        {now.status != before.status, PK_STATUS},
        {now.time != before.time, PK_TIME},
        {now.cursor != before.cursor, PK_CURSOR},
        {now.buttons != before.buttons, PK_BUTTONS},
        {now.x != before.x, PK_X},
        {now.y != before.y, PK_Y},
        {now.z != before.z, PK_Z},
        {now.pressure != before.pressure, PK_NORMAL_PRESSURE},
        {now.tangentPressure != before.tangentPressure, PK_TANGENT_PRESSURE},
        {now.orientation != before.orientation, PK_ORIENTATION},
        {now.rotation != before.rotation, PK_ROTATION},
    };
    std::uint32_t changed = 0;
    for (const auto& [differs, item] : items)
        changed |= differs ? item : 0;
    return changed;
}

std::vector<std::uint8_t> LayOut(const PacketItems& now, const std::optional<PacketItems>& before,
                                 std::uint32_t packetData, std::uint32_t packetMode)
{
    // Without a previous packet the base equals the packet itself, so differences come out as 0
    // and relative buttons as TBN_NONE. The reference keeps the temporary from value_or alive to
    // the end of the function.
    const PacketItems& base = before.value_or(now);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(PacketSize(packetData));
    for (std::uint32_t item = 1; item <= PK_ROTATION; item <<= 1) {
        if ((packetData & item) != 0)
            AppendItem(bytes, item, now, base, (packetMode & kRelativeItems & item) != 0);
    }
    if (const std::optional<std::size_t> at = OffsetOf(PK_CHANGED, packetData)) {
        // If only x moved, this is PK_X | PK_SERIAL_NUMBER; the mask below then drops items the
        // layout does not carry.
        const std::uint32_t changed = before ? ChangedItems(now, *before) | PK_SERIAL_NUMBER : kAllItems;
        const std::vector<std::uint8_t> word = Le(changed & packetData);
        std::copy(word.begin(), word.end(), bytes.begin() + static_cast<std::ptrdiff_t>(*at));
    }
    return bytes;
}

std::optional<std::size_t> StatusOffset(std::uint32_t packetData) { return OffsetOf(PK_STATUS, packetData); }

// Bits above PK_ROTATION add nothing, just as LayOut writes nothing for them. All 14 items take 12
// × 4 + 2 × 12 = 72 bytes.
std::size_t PacketSize(std::uint32_t packetData)
{
    std::size_t size = 0;
    for (std::uint32_t item = 1; item <= PK_ROTATION; item <<= 1) {
        if ((packetData & item) != 0)
            size += ItemSize(item);
    }
    return size;
}

}  // namespace qor::service::model
