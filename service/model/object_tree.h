// The objects of a simulated set-up, each with the values of its parameters as the bytes that
// are answered for them: built from a configuration, changed by Set, Create and Destroy, and by
// pen input, which fills the queues of contexts and the last-used values.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "service/model/model_config.h"
#include "service/model/packet_layout.h"
#include "service/model/packet_queue.h"
#include "service/pointer.h"
#include "service/window_message.h"

namespace qor::service::model {

using Bytes = std::vector<std::uint8_t>;
// Parameter id to its value, of exactly the size it is answered with.
using ValueMap = std::map<std::int32_t, Bytes>;

struct ControlObject {
    ValueMap values;
};

struct TransducerObject {
    ValueMap values;
    std::vector<ControlObject> controls;  // control number n is controls[n - 1]
};

// What pen input has left in a context.
struct ContextPen {
    bool cursorInside = false;              // the cursor is in its input area, in range
    std::optional<PacketItems> last = {};   // its newest packet, for changes and relative items
    std::uint32_t buttons = 0;              // the buttons of the last reading it had
    std::uint16_t nextSerial = 1;           // serials run from 1 to 0x7FFF, then start again
};

// An open context's copy on one tablet. A context that spans all tablets has a copy with the same
// number on each; the application addresses them by one handle, which reaches the copy on the
// first tablet that has the number: that copy's queue takes the packets of every tablet.
struct ContextObject {
    std::uint16_t number = 0;  // its handle's context field − 1
    std::uint32_t owner = 0;   // the process id of the client that made it
    ValueMap values;           // the template's, then what the client set
    std::map<std::uint32_t, Bytes> properties;  // extension properties by tag
    PacketQueue queue = {};
    bool spansAll = false;   // created as one copy of a context on all tablets
    bool announced = false;  // its owner has had WT_CTXOPEN
    ContextPen pen = {};
};

// A window message for the client of a process.
struct PostedMessage {
    std::uint32_t client = 0;
    WindowMessage message;
};

struct TabletObject {
    std::uint16_t systemId = 0;
    ValueMap values;
    ValueMap manager;   // the tablet's context manager
    ValueMap defaults;  // the template context
    std::array<std::optional<TransducerObject>, kSlotsPerTablet> slots;
    std::vector<ContextObject> contexts;  // in overlap order, the top one first
};

// The per-tablet handle of context `number`: tablet field system ID + 1, context field number + 1.
constexpr std::uint16_t ContextHandle(std::uint16_t systemId, std::uint16_t number)
{
    return static_cast<std::uint16_t>(((systemId + 1) << 11) | ((number + 1) & 0x7FF));
}

// What the pen has done to the system pointer.
struct PointerState {
    std::optional<std::array<std::int32_t, 2>> at;  // where it put the pointer last
    std::uint32_t held = 0;                         // the MouseButton bits it holds down
};

struct ManagerObject {
    std::uint32_t owner = 0;  // the process id of the client that made it
    ValueMap values;
};

struct ObjectTree {
    ValueMap root;  // the interface root
    std::vector<TabletObject> tablets;
    std::map<std::uint16_t, ManagerObject> managers;  // by manager handle
    std::uint16_t nextManager = 1;
    std::map<std::uint32_t, std::uint32_t> applications;  // process id to application object
    std::uint32_t nextApplication = 1;
    std::uint16_t lastTabletUsed = 0;  // a system ID
    std::vector<PostedMessage> outbox;  // raised while a request or a sample is handled
    ScreenArea screen;                  // where the templates' system rectangles lie
    bool screenFixed = false;           // by the set-up: the system's screen does not count
    PointerState pointer;
    std::vector<PointerAction> pointerOutbox;  // raised while a sample is handled
};

ObjectTree BuildTree(const ModelConfig& config);
// Every template's system rectangle becomes the screen's (x and y; z stays).
void SetScreen(ObjectTree& tree, const ScreenArea& screen);
// A new context's values: the tablet's template and the context's own parameters.
ValueMap NewContextValues(const TabletObject& tablet);

// The interface-wide numbers a client may ask for.
inline constexpr std::uint16_t kSpecVersion = 0x0104;
inline constexpr std::uint16_t kImplVersion = 0x0105;
inline constexpr std::uint16_t kMaxManagers = 16;
inline constexpr std::uint16_t kMaxContexts = 128;  // on each tablet
inline constexpr std::uint16_t kDefaultQueueSize = 8;
inline constexpr std::uint16_t kMaxQueueSize = 1024;
inline constexpr std::uint16_t kContextNumberLimit = 1023;  // the handle's context field holds number + 1

}  // namespace qor::service::model
