#include "service/model/pen_input.h"

#include <algorithm>
#include <utility>

#include "include/wintab.h"
#include "link/vocabulary.h"
#include "service/model/context_mapping.h"
#include "service/model/context_messages.h"
#include "service/model/key_resolver.h"
#include "service/model/pointer_input.h"
#include "service/model/value_bytes.h"

namespace qor::service::model {
namespace {

constexpr std::uint32_t kEnabled = 0;

// The high word tells sensing range, the low word the context: entering gives 0x00010001, leaving
// the area while still in range 0x00010000, leaving the range 0.
std::uint32_t ProximityWord(bool inContext, bool inRange) { return (inRange ? 1u << 16 : 0) | (inContext ? 1 : 0); }

bool IsEraser(std::uint8_t slot) { return slot % 3 == 2; }

// The top enabled context whose input area holds the position, while the cursor is in range.
ContextObject* Receiver(TabletObject& tablet, const PenSample& sample)
{
    if (!sample.inProximity)
        return nullptr;
    // The first match wins, so the order of tablet.contexts decides between overlapping areas.
    for (ContextObject& context : tablet.contexts) {
        if (StoredNumber(context, EParameterIDStatus) == kEnabled && Contains(AreaOf(context.values), sample.x, sample.y))
            return &context;
    }
    return nullptr;
}

PacketItems ItemsFor(const TabletObject& tablet, const ContextObject& copy, const PenSample& sample)
{
    const auto [x, y, z] = MapPosition(AreaOf(copy.values), sample.x, sample.y, sample.z);
    PacketItems items;
    items.context = ApplicationHandle(tablet, copy);
    items.status = (sample.inProximity ? 0 : TPS_PROXIMITY) | (IsEraser(sample.slot) ? TPS_INVERT : 0);
    items.time = sample.time.value_or(0);
    // The numbering of CursorForIndex: with six slots, systemId 1 and slot 2 give cursor 8.
    items.cursor = tablet.systemId * static_cast<std::uint32_t>(kSlotsPerTablet) + sample.slot;
    items.buttons = sample.buttons;
    items.x = x;
    items.y = y;
    items.z = z;
    items.pressure = sample.pressure;
    items.tangentPressure = sample.tangentPressure;
    items.orientation = {sample.azimuth, sample.altitude, sample.twist};
    items.rotation = {sample.pitch, sample.roll, sample.yaw};
    return items;
}

// Whether a reading is news to a context that has the cursor already: against its last packet
// for what moved, against its last reading for the buttons.
bool Moves(const ContextObject& copy, const PacketItems& now, const PacketItems& before, std::uint32_t buttonsBefore)
{
    // Going from buttons 0b01 to 0b10 gives down 0b10 and up 0b01. Each has its own mask, which is
    // why PK_BUTTONS is taken out of the move mask below.
    const std::uint32_t down = now.buttons & ~buttonsBefore;
    const std::uint32_t up = buttonsBefore & ~now.buttons;
    return (ChangedItems(now, before) & StoredNumber(copy, EParameterIDMoveMask) & ~PK_BUTTONS) != 0 ||
           (down & StoredNumber(copy, EParameterIDButtonMask1)) != 0 || (up & StoredNumber(copy, EParameterIDButtonMask2)) != 0 ||
           now.cursor != before.cursor || now.status != before.status;
}

// Queues the reading's packet in the queue the application reads for this copy, unless it is
// no news; `entering` packets always go.
void Deliver(ObjectTree& tree, const TabletObject& tablet, ContextObject& copy, const PenSample& sample,
             bool entering)
{
    PacketItems items = ItemsFor(tablet, copy, sample);
    // Pen state, queue and capacity belong to the context found under the handle, while masks,
    // packet layout and owner options come from the copy.
    ContextObject* standing = ActiveContext(tree, items.context).second;
    if (standing == nullptr)
        standing = &copy;
    ContextPen& pen = standing->pen;
    // Stored before the news test, so a dropped reading still updates the buttons and the next one
    // is compared with the latest state. pen.last changes only with a packet that goes on.
    const std::uint32_t buttonsBefore = std::exchange(pen.buttons, items.buttons);
    if (!entering && pen.last && !Moves(copy, items, *pen.last, buttonsBefore))
        return;
    const bool newCursor = !pen.last || pen.last->cursor != items.cursor;
    items.serial = pen.nextSerial;
    // Serials wrap to 1, so 0 is not handed out after the last one.
    pen.nextSerial = pen.nextSerial >= kLastSerial ? 1 : pen.nextSerial + 1;
    const std::uint32_t packetData = StoredNumber(copy, EParameterIDPacketData);
    // LayOut needs the previous packet, so pen.last may be replaced only after this, and newCursor
    // has to be worked out before that too.
    QueuedPacket packet{static_cast<std::uint16_t>(items.serial),
                        LayOut(items, pen.last, packetData, StoredNumber(copy, EParameterIDPacketMode))};
    pen.last = items;
    const auto capacity = static_cast<std::int16_t>(StoredNumber(*standing, EParameterIDRange));
    const bool queued =
        standing->queue.Add(std::move(packet), static_cast<std::size_t>(std::max<std::int16_t>(capacity, 0)),
                            StatusOffset(packetData));
    const std::uint16_t options = OwnerOf(copy).options;
    if (newCursor && (options & CXO_CSRMESSAGES) != 0)
        PostToOwner(tree, copy, WT_CSRCHANGE, items.serial, items.context);
    if (queued && (options & CXO_MESSAGES) != 0)
        PostToOwner(tree, copy, WT_PACKET, items.serial, items.context);
}

void NoteLastUsed(ObjectTree& tree, TabletObject& tablet, std::uint8_t slot)
{
    // Pointer arithmetic gives the position, so the tablet must be an element of tree.tablets. The
    // value is a service index by position, not a cursor number by systemId.
    const auto position = static_cast<std::uint16_t>(&tablet - tree.tablets.data());
    tablet.values[EParameterIDLastTransducerUsed] = Le(static_cast<std::uint16_t>(position * kSlotsPerTablet + slot));
    tree.lastTabletUsed = tablet.systemId;
}

}  // namespace

PenResult FeedPen(ObjectTree& tree, const PenSample& sample)
{
    // A reading of tablet 0 when no tablet has that ID is the first tablet's, as scripts write it.
    TabletObject* tablet = TabletById(tree, sample.tablet);
    if (tablet == nullptr && sample.tablet == 0)
        tablet = TabletAt(tree, 0);
    if (tablet == nullptr)
        return PenResult::NoTablet;
    if (sample.slot >= kSlotsPerTablet || !tablet->slots[sample.slot])
        return PenResult::NoCursor;
    const auto on = tablet->values.find(EParameterIDTabletStatus);
    if (on != tablet->values.end() && !on->second.empty() && on->second[0] == 0)
        return PenResult::TabletOff;
    if (sample.inProximity)
        NoteLastUsed(tree, *tablet, sample.slot);

    ContextObject* receiver = Receiver(*tablet, sample);
    for (ContextObject& context : tablet->contexts) {
        if (&context == receiver || !context.pen.cursorInside)
            continue;
        if (!sample.inProximity)
            Deliver(tree, *tablet, context, sample, true);
        context.pen.cursorInside = false;
        PostToOwner(tree, context, WT_PROXIMITY, ApplicationHandle(*tablet, context),
                    ProximityWord(false, sample.inProximity));
    }
    DrivePointer(tree, *tablet, sample, receiver);
    if (receiver == nullptr)
        return PenResult::Delivered;
    const bool entering = !receiver->pen.cursorInside;
    if (entering) {
        receiver->pen.cursorInside = true;
        PostToOwner(tree, *receiver, WT_PROXIMITY, ApplicationHandle(*tablet, *receiver), ProximityWord(true, true));
    }
    Deliver(tree, *tablet, *receiver, sample, entering);
    return PenResult::Delivered;
}

}  // namespace qor::service::model
