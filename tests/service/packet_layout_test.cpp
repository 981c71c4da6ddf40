// A packet's bytes in a context's layout, and positions mapped from a context's input area to its
// output area.
#include <gtest/gtest.h>

#include "include/wintab.h"
#include "link/image_bytes.h"
#include "service/model/context_mapping.h"
#include "service/model/packet_layout.h"
#include "tests/service/service_fixture.h"

namespace qor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace service::model;

PacketItems First()
{
    PacketItems items;
    items.context = 0x1001;
    items.status = TPS_INVERT;
    items.time = 5000;
    items.serial = 7;
    items.cursor = 8;
    items.buttons = 0x1;
    items.x = 100;
    items.y = 200;
    items.z = -3;
    items.pressure = 512;
    items.tangentPressure = 9;
    items.orientation = {900, 450, -10};
    items.rotation = {1, 2, 3};
    return items;
}

// Differs from First() in serial, time, x, y, buttons and the first orientation angle alone. The
// PK_CHANGED cases rely on the rest, such as z, being equal.
PacketItems Second()
{
    PacketItems items = First();
    items.serial = 8;
    items.time = 5010;
    items.x = 90;
    items.y = 230;
    items.buttons = 0x5;
    items.orientation = {905, 450, -10};
    return items;
}

// The fourteen low bits, one for each packet item. Orientation and rotation take three 32-bit
// words and the other twelve items one, which makes 18 words or 72 bytes.
constexpr std::uint32_t kEveryItem = 0x3FFF;

// Relative items are the difference from the packet before: x goes from 100 to 90, which is -10 or
// 0xFFFFFFF6, and y from 200 to 230, which is 30. Buttons go from 0x1 to 0x5, so bit 2 is new and
// the word is TBN_DOWN in the high half and 2 in the low. PK_CHANGED names the changed items among
// those asked for; z is laid out but not named, as it stayed at -3.
TEST(PacketLayout, ItemsComeInPacketOrderAndOnlyThoseTheContextAsked)
{
    const struct {
        const char* name;
        std::uint32_t packetData;
        std::uint32_t packetMode;
        bool second;  // lay out Second() after First(), else First() alone
        Bytes expected;
    } cases[] = {
        {"position only", PK_X | PK_Y, 0, false, Le32s({100, 200})},
        {"every item of a first packet", kEveryItem, 0, false,
         Le32s({0x1001, TPS_INVERT, 5000, kEveryItem, 7, 8, 1, 100, 200, 0xFFFFFFFD, 512, 9, 900, 450, 0xFFFFFFF6, 1, 2, 3})},
        {"a later packet names what changed and its serial", PK_CHANGED | PK_SERIAL_NUMBER | PK_X, 0, true,
         Le32s({PK_SERIAL_NUMBER | PK_X, 8, 90})},
        {"what changed, of the items asked for", PK_CHANGED | PK_TIME | PK_Y | PK_Z, 0, true,
         Le32s({5010, PK_TIME | PK_Y, 230, 0xFFFFFFFD})},
        {"relative position and orientation", PK_X | PK_Y | PK_ORIENTATION, PK_X | PK_Y | PK_ORIENTATION, true,
         Le32s({0xFFFFFFF6, 30, 5, 0, 0})},
        {"relative items of a first packet are 0", PK_X | PK_NORMAL_PRESSURE, PK_X | PK_NORMAL_PRESSURE, false,
         Le32s({0, 0})},
        {"relative buttons: the button that went down", PK_BUTTONS, PK_BUTTONS, true, Le32s({TBN_DOWN << 16 | 2})},
        {"absolute buttons", PK_BUTTONS, 0, true, Le32s({0x5})},
        {"a relative serial or time stays absolute", PK_TIME | PK_SERIAL_NUMBER, PK_TIME | PK_SERIAL_NUMBER, true,
         Le32s({5010, 8})},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const Bytes laid = entry.second ? LayOut(Second(), First(), entry.packetData, entry.packetMode)
                                        : LayOut(First(), std::nullopt, entry.packetData, entry.packetMode);
        EXPECT_EQ(laid, entry.expected);
        // The size follows from packetData alone: neither the mode nor a missing earlier packet
        // may change it.
        EXPECT_EQ(laid.size(), PacketSize(entry.packetData));
    }
}

TEST(PacketLayout, ReleasedButtonsAndStatusOffsets)
{
    PacketItems released = Second();
    // Going from 0x5 to 0x4 clears bit 0, so button 0 is reported as released. Two equal button
    // states give TBN_NONE.
    released.buttons = 0x4;
    EXPECT_EQ(LayOut(released, Second(), PK_BUTTONS, PK_BUTTONS), Le32s({TBN_UP << 16 | 0}));
    EXPECT_EQ(LayOut(Second(), Second(), PK_BUTTONS, PK_BUTTONS), Le32s({TBN_NONE}));

    EXPECT_EQ(StatusOffset(PK_X), std::nullopt);
    EXPECT_EQ(StatusOffset(PK_STATUS | PK_X), 0u);
    // The context comes before the status in packet order and takes 4 bytes. Without PK_STATUS
    // there is no offset to give.
    EXPECT_EQ(StatusOffset(PK_CONTEXT | PK_STATUS), 4u);
    EXPECT_EQ(PacketSize(kEveryItem), 72u);
}

ContextArea Area(std::array<std::int32_t, 3> inOrigin, std::array<std::int32_t, 3> inExtent,
                 std::array<std::int32_t, 3> outOrigin, std::array<std::int32_t, 3> outExtent)
{
    return {inOrigin, inExtent, outOrigin, outExtent};
}

// An area holds the positions from its origin to origin + extent − 1; each output position takes
// an equal share of the input ones (truncated), so no position maps past the output area.
TEST(ContextMapping, PositionsScaleFromTheInputAreaIntoTheOutputArea)
{
    using Position = std::array<std::int32_t, 3>;
    const ContextArea tablet = Area({0, 0, 0}, {10000, 5000, 0}, {0, 0, 0}, {10000, 5000, 0});
    const ContextArea screen = Area({0, 0, 0}, {10000, 5000, 0}, {0, 0, 0}, {1920, -1080, 0});
    const ContextArea part = Area({2000, 1000, 0}, {4000, 2000, 100}, {100, 100, 0}, {400, 200, 10});
    const struct {
        const char* name;
        ContextArea area;
        Position tabletPosition;
        Position expected;
    } cases[] = {
        {"the bottom left corner of the tablet", tablet, {0, 4999, 0}, {0, 0, 0}},
        {"the top row: Wintab's y counts up", tablet, {2500, 0, 0}, {2500, 4999, 0}},
        {"the last column and the top row", tablet, {9999, 0, 0}, {9999, 4999, 0}},
        {"a screen area turned over (negative y extent)", screen, {5000, 0, 0}, {960, 0, 0}},
        {"the screen's last row and column", screen, {9999, 4999, 0}, {1919, 1079, 0}},
        {"the screen's first row and column", screen, {0, 0, 0}, {0, 0, 0}},
        {"part of the tablet onto an offset area", part, {4000, 2000, 50}, {300, 199, 5}},
        {"the part's last row and column", part, {5999, 2999, 99}, {499, 100, 9}},
        {"a missing axis stays at its origin", tablet, {0, 0, 77}, {0, 4999, 0}},
        {"a reading past the area counts as its edge", screen, {12000, -5, 0}, {1919, 0, 0}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto& [x, y, z] = entry.tabletPosition;
        EXPECT_EQ(MapPosition(entry.area, x, y, z), entry.expected);
    }
    EXPECT_TRUE(Contains(part, 2000, 1000)) << "the origin belongs to the area";
    EXPECT_TRUE(Contains(part, 5999, 2999)) << "and origin + extent − 1";
    EXPECT_FALSE(Contains(part, 6000, 1500)) << "one past the last column";
    EXPECT_FALSE(Contains(part, 3000, 3000)) << "one past the last row";
    EXPECT_FALSE(Contains(part, 1999, 1500));
}

}  // namespace
}  // namespace qor::test
