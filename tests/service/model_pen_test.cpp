// Pen input on the tablet model: readings become packets in the queue of the context that has
// the cursor, in its layout and output coordinates, with serial numbers, and the messages its
// owner asked for; contexts tell their owners when they open, change, move and close.
#include <gtest/gtest.h>

#include <variant>

#include "include/wintab.h"
#include "link/image_bytes.h"
#include "link/queue_attachment.h"
#include "service/model/config_reader.h"
#include "service/model/packet_layout.h"
#include "service/model/tablet_model.h"
#include "service/service_status.h"
#include "tests/service/service_fixture.h"

namespace qor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using service::Key;
using service::KeyChain;
using service::PenResult;
using service::PenSample;
using service::WindowMessage;
using namespace service::model;

// Tablet 1: 10000 × 5000, a pen and an eraser; tablet 4: 1000 × 1000, a pen; tablet 6: off.
constexpr std::string_view kSetUp = R"(
[tablet 1]
x = 0 9999 centimeters 1000
y = 0 4999 centimeters 1000
pressure = 0 1023 none 0
[transducer 1.1]
name = Pen
[transducer 1.2]
name = Eraser
[tablet 4]
x = 0 999 centimeters 100
y = 0 999 centimeters 100
[transducer 4.1]
name = Pen
[tablet 6]
status = off
[transducer 6.1]
name = Pen
)";

// Every request of the fixture comes from this client, and Create also writes it into the request
// data, so messages are expected to go to it.
constexpr std::uint32_t kClient = 0x22;
constexpr std::uint32_t kWindow = 0x10020;
// As the value of the create key this makes a context that spans all tablets. The default of 0 in
// Create makes one for the named tablet alone.
constexpr std::uint32_t kAllTablets = 0xFFFFFFFF;

// A window message together with the client it was posted to. Equality takes in all five values,
// so comparing two lists checks the order of the messages as well as their content.
struct Posted {
    std::uint32_t client;
    WindowMessage message;
    friend bool operator==(const Posted& a, const Posted& b)
    {
        return a.client == b.client && a.message.hwnd == b.message.hwnd && a.message.msg == b.message.msg &&
               a.message.wparam == b.message.wparam && a.message.lparam == b.message.lparam;
    }
    // gtest prints list elements with this when a comparison fails. std::hex stays set on the
    // stream after the call.
    friend std::ostream& operator<<(std::ostream& out, const Posted& posted)
    {
        return out << std::hex << "{client 0x" << posted.client << ", hwnd 0x" << posted.message.hwnd << ", msg 0x"
                   << posted.message.msg << ", wparam 0x" << posted.message.wparam << ", lparam 0x"
                   << posted.message.lparam << "}";
    }
};

// Wintab numbers its messages from WT_DEFBASE, and a context can move them to a base of its own.
// Subtracting WT_DEFBASE leaves the offset: with base 0x7F00, WT_PACKET (offset 0) arrives as
// 0x7F00 and WT_PROXIMITY (offset 5) as 0x7F05.
Posted Message(std::uint32_t base, std::uint32_t message, std::uint32_t wparam, std::uint32_t lparam)
{
    return {kClient, {kWindow, base + message - WT_DEFBASE, wparam, lparam}};
}

// One link of a key chain. Objects named by a handle need kAddressByHandle as the mode, with the
// handle as the value; the default addresses by value.
Key At(std::int32_t identifier, std::uint32_t value = 0, std::int32_t mode = kAddressByValue)
{
    return {mode, identifier, value, {}};
}

// The values Configure writes into a context. The defaults suit tablet 1: the input area is the
// whole tablet, and all masks are full, so any change of position, pressure or buttons may make a
// packet. A context on another tablet needs its own inExtent.
struct ContextSetUp {
    // Seven 32-bit fields, 28 bytes a packet. They lie in the packet in the order of their PK_
    // bits, which is the order the expected packets list them in.
    std::uint32_t packetData = PK_STATUS | PK_SERIAL_NUMBER | PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE;
    std::uint32_t packetMode = 0;
    std::uint16_t options = CXO_MESSAGES | CXO_CSRMESSAGES;
    std::uint16_t messageBase = 0x7F00;
    std::uint32_t window = kWindow;
    std::array<std::int32_t, 3> inOrigin{0, 0, 0};
    std::array<std::int32_t, 3> inExtent{10000, 5000, 0};  // every position of the tablet
    // Ten tablet positions make one output step on both axes, so x = 9999 gives 9999 × 1000 /
    // 10000 = 999.9 and arrives as 999.
    std::array<std::int32_t, 3> outExtent{1000, 500, 0};
    std::uint32_t moveMask = 0xFFFFFFFF;
    std::uint32_t buttonDownMask = 0xFFFFFFFF;
    std::uint32_t buttonUpMask = 0xFFFFFFFF;
};

// A reading on tablet 1 that leaves the slot and the proximity flag at PenSample's defaults: the
// pen, in range. The time is the same in each reading, so two of them differ just in what the
// caller passes.
PenSample Reading(std::int32_t x, std::int32_t y, std::uint32_t pressure = 0, std::uint32_t buttons = 0)
{
    PenSample sample;
    sample.tablet = 1;
    sample.x = x;
    sample.y = y;
    sample.pressure = pressure;
    sample.buttons = buttons;
    sample.time = 1000;
    return sample;
}

// The pen leaving at this position, with pressure and buttons back at 0.
PenSample OutOfRange(std::int32_t x, std::int32_t y)
{
    PenSample sample = Reading(x, y);
    sample.inProximity = false;
    return sample;
}

// Drives the model directly, without a service or a client connection. Requests go in through Ask
// and readings through m_model.Feed; packets come back through TakePackets, and messages collect
// in m_posted until TakePosted takes them.
class PenModel : public ::testing::Test {
protected:
    PenModel() : m_model(std::get<ModelConfig>(ParseConfig(kSetUp)))
    {
        // Set before any request is made, so the messages of the first context are caught too. The
        // model calls it during Handle and Feed, and a test can look at the messages right after
        // either returns.
        m_model.SetMessagePost([this](std::uint32_t client, const WindowMessage& message) {
            m_posted.push_back({client, message});
        });
    }

    service::Answer Ask(ECommand command, KeyChain chain, Bytes data = {})
    {
        return m_model.Handle({kClient, command, std::move(chain), std::move(data), 0});
    }
    // Reaches a context as an object of one tablet, which is where its settings are written. The
    // handle is the one Create returned for that same tablet.
    KeyChain OnContext(std::uint16_t tablet, std::uint16_t handle, std::int32_t parameter)
    {
        return {At(EObjectIDTablet, tablet), At(EObjectIDTabletMgr), At(EObjectIDContext, handle, kAddressByHandle),
                At(parameter)};
    }
    // Reaches the queue as the application does, without naming a tablet. For a context on all
    // tablets the handle is therefore the shared one, not the handle of one tablet's copy.
    KeyChain OnQueue(std::uint32_t handle, std::int32_t parameter)
    {
        return {At(EObjectIDTAA), At(EObjectIDActiveContext, handle, kAddressByHandle), At(parameter)};
    }
    // A failed assertion here ends this helper, not the test that called it. The test is marked as
    // failed but runs on with the setting missing.
    void Set(const KeyChain& chain, Bytes value) { ASSERT_EQ(Ask(ECommand::Set, chain, std::move(value)).status, 0); }

    // Makes the context's copy on the tablet as the library's open does; answers its handle.
    std::uint16_t Create(std::uint16_t tablet, std::uint32_t createKey = 0)
    {
        const service::Answer made = Ask(ECommand::Create,
                                         {At(EObjectIDTablet, tablet), At(EObjectIDTabletMgr), At(EParameterIDActiveContext, createKey)},
                                         Le32s({0x11, kClient}));
        EXPECT_EQ(made.status, 0);
        // The answer holds eight bytes, and the handle is in the first two, low byte first. Any
        // other size gives 0, and the test carries on after the failed status check.
        return made.data.size() == 8 ? static_cast<std::uint16_t>(made.data[0] | made.data[1] << 8) : 0;
    }
    // Writes every setting in its own request. The origin mark has to come last because it closes
    // the group: on an open context the whole series then yields a single WT_CTXUPDATE, and on one
    // not yet enabled it yields no message.
    void Configure(std::uint16_t tablet, std::uint16_t handle, const ContextSetUp& setUp)
    {
        const auto triple = [](const std::array<std::int32_t, 3>& v) {
            return Le32s({static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1]), static_cast<std::uint32_t>(v[2])});
        };
        Set(OnContext(tablet, handle, EParameterIDPacketData), Le32s({setUp.packetData}));
        Set(OnContext(tablet, handle, EParameterIDPacketMode), Le32s({setUp.packetMode}));
        Set(OnContext(tablet, handle, EParameterIDMoveMask), Le32s({setUp.moveMask}));
        Set(OnContext(tablet, handle, EParameterIDButtonMask1), Le32s({setUp.buttonDownMask}));
        Set(OnContext(tablet, handle, EParameterIDButtonMask2), Le32s({setUp.buttonUpMask}));
        Set(OnContext(tablet, handle, EParameterIDInputOrigin), triple(setUp.inOrigin));
        Set(OnContext(tablet, handle, EParameterIDInputExtent), triple(setUp.inExtent));
        Set(OnContext(tablet, handle, EParameterIDOutputOrigin), triple({0, 0, 0}));
        Set(OnContext(tablet, handle, EParameterIDOutputExtent), triple(setUp.outExtent));
        // Four 32-bit words. The first packs the options into its low half and the message base
        // into its high half: the default options 0xC with base 0x7F00 make 0x7F00000C. The third
        // word is the window that gets the messages.
        Set(OnContext(tablet, handle, EParameterIDPlatformData),
            Le32s({setUp.options | static_cast<std::uint32_t>(setUp.messageBase) << 16, 0, setUp.window, 0}));
        Set(OnContext(tablet, handle, EParameterIDOrigin), Le16(1));
    }
    // The status word counts the other way round from the argument: 0 enables and 1 disables. The
    // first enabling is also what completes an open and posts WT_CTXOPEN.
    void Enable(std::uint16_t tablet, std::uint16_t handle, bool enable = true)
    {
        Set(OnContext(tablet, handle, EParameterIDStatus), Le16(enable ? 0 : 1));
    }
    // The order matters. The window, options and message base must be in place when Enable
    // completes the open, or WT_CTXOPEN could not go where the tests expect it. The new context
    // ends up on top of those already open.
    std::uint16_t Open(const ContextSetUp& setUp = {}, std::uint16_t tablet = 1)
    {
        const std::uint16_t handle = Create(tablet);
        Configure(tablet, handle, setUp);
        Enable(tablet, handle);
        return handle;
    }

    // Takes every packet out of the queue the application reads with this handle.
    std::vector<Bytes> TakePackets(std::uint32_t handle, std::uint32_t packetData)
    {
        // The mode at offset 4 stays 0, which takes the oldest packets out. Offset 12 is the most
        // to take, and offset 24 is the buffer address: it must not be 0, because a read without a
        // buffer just counts and leaves the queue as it was.
        Bytes record(kQueueRequestSize, 0);
        qor::WriteLe(std::span(record), 0, kQueueRequestSize);
        qor::WriteLe(std::span(record), 12, std::uint16_t{1024});
        qor::WriteLe(std::span(record), 24, std::uint64_t{0x10000});
        const service::Answer answer = Ask(ECommand::Get, OnQueue(handle, EParameterIDQueue), record);
        EXPECT_EQ(answer.status, 0);
        std::vector<Bytes> packets;
        // The attached block has no separators, so packetData must be the layout the context was
        // configured with, or the cuts fall in the wrong places. A size of 0 skips the loop, which
        // would otherwise not advance.
        const std::size_t size = PacketSize(packetData);
        for (std::size_t at = 0; size != 0 && at + size <= answer.attached.size(); at += size)
            packets.emplace_back(answer.attached.begin() + static_cast<std::ptrdiff_t>(at),
                                 answer.attached.begin() + static_cast<std::ptrdiff_t>(at + size));
        return packets;
    }
    // Fits contexts whose packet data is PK_SERIAL_NUMBER alone, where a packet is just the four
    // bytes of its serial. Like TakePackets it empties the queue, so a second call sees new
    // packets alone.
    std::vector<std::uint32_t> TakeSerials(std::uint32_t handle)
    {
        std::vector<std::uint32_t> serials;
        for (const Bytes& packet : TakePackets(handle, PK_SERIAL_NUMBER))
            serials.push_back(packet[0] | packet[1] << 8 | packet[2] << 16 | packet[3] << 24);
        return serials;
    }
    // Leaves an empty list behind, so each call returns what was posted since the one before.
    // Tests also call it to throw away the messages of their set-up.
    std::vector<Posted> TakePosted() { return std::exchange(m_posted, {}); }

    TabletModel m_model;
    std::vector<Posted> m_posted;
};

// Runs the same three readings, entering, pressing in the opposite corner and leaving, through
// contexts with different message options. The packets must be the same each time; the options
// change just the messages.
TEST_F(PenModel, AStrokeArrivesInTheContextsLayoutWithSerialsAndTheMessagesItsOwnerAskedFor)
{
    constexpr std::uint32_t kMessages = CXO_MESSAGES | CXO_CSRMESSAGES;
    const struct {
        const char* name;
        std::uint16_t options;
        bool packetMessages;
        bool cursorMessage;
    } cases[] = {
        {"packet and cursor messages", kMessages, true, true},
        {"cursor messages only", CXO_CSRMESSAGES, false, true},
        {"no message options: proximity only", 0, false, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        ContextSetUp setUp;
        setUp.options = entry.options;
        const std::uint16_t handle = Open(setUp);
        // Drops the WT_CTXOPEN that Open caused, and also what destroying the previous case's
        // context posted.
        TakePosted();

        EXPECT_EQ(m_model.Feed(Reading(0, 4999)), PenResult::Delivered);
        EXPECT_EQ(m_model.Feed(Reading(9999, 0, 1023, 1)), PenResult::Delivered);
        // Leaving makes a packet too, with TPS_PROXIMITY as its status. It keeps the last position
        // while buttons and pressure fall to 0.
        EXPECT_EQ(m_model.Feed(OutOfRange(9999, 0)), PenResult::Delivered);

        // status, serial, cursor (system ID 1 × 6 + slot 1), buttons, x, y, pressure; the output
        // area is 0 to 999 by 0 to 499 with y upwards, its last column and top row included.
        const std::vector<Bytes> expected = {
            Le32s({0, 1, 7, 0, 0, 0, 0}),
            Le32s({0, 2, 7, 1, 999, 499, 1023}),
            Le32s({TPS_PROXIMITY, 3, 7, 0, 999, 499, 0}),
        };
        EXPECT_EQ(TakePackets(handle, setUp.packetData), expected);

        // In WT_PROXIMITY the low half of lparam says whether the cursor is in the context and the
        // high half whether it is in range of the tablet. Entering from outside sets both,
        // 0x10001; lifting the pen away clears both, 0.
        std::vector<Posted> messages = {Message(0x7F00, WT_PROXIMITY, handle, 0x10001)};
        // WT_CSRCHANGE and WT_PACKET carry the serial in wparam and the handle in lparam, the
        // reverse of WT_PROXIMITY, which has the handle in wparam. The change comes before the
        // first WT_PACKET and names that packet's serial, 1.
        if (entry.cursorMessage)
            messages.push_back(Message(0x7F00, WT_CSRCHANGE, 1, handle));
        for (std::uint32_t serial = 1; entry.packetMessages && serial <= 3; ++serial)
            messages.push_back(Message(0x7F00, WT_PACKET, serial, handle));
        messages.push_back(Message(0x7F00, WT_PROXIMITY, handle, 0));
        EXPECT_EQ(TakePosted(), messages);
        // The cases share one model, so this context has to go before the next one opens over it.
        ASSERT_EQ(Ask(ECommand::Destroy, {At(EObjectIDTablet, 1), At(EObjectIDTabletMgr),
                                          At(EParameterIDActiveContext, handle, kAddressByHandle)})
                      .status,
                  0);
    }
}

TEST_F(PenModel, TheTopEnabledContextThatHoldsThePositionGetsThePacket)
{
    ContextSetUp setUp;
    setUp.packetData = PK_SERIAL_NUMBER;
    const std::uint16_t whole = Open(setUp);
    ContextSetUp leftHalf = setUp;
    // Covers x from 0 to 4999. The reading at x = 1000 lies in both contexts and at x = 8000 in
    // the whole one alone, which shows that a context on top does not block positions outside its
    // input area.
    leftHalf.inExtent = {5000, 5000, 0};
    const std::uint16_t left = Open(leftHalf);  // on top
    TakePosted();

    m_model.Feed(Reading(1000, 1000));
    m_model.Feed(Reading(8000, 1000));
    EXPECT_EQ(TakeSerials(left), (std::vector<std::uint32_t>{1}));
    // Each context counts its own serials, so both start with 1.
    EXPECT_EQ(TakeSerials(whole), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{
                                Message(0x7F00, WT_PROXIMITY, left, 0x10001),
                                Message(0x7F00, WT_CSRCHANGE, 1, left),
                                Message(0x7F00, WT_PACKET, 1, left),
                                Message(0x7F00, WT_PROXIMITY, left, 0x10000),
                                Message(0x7F00, WT_PROXIMITY, whole, 0x10001),
                                Message(0x7F00, WT_CSRCHANGE, 1, whole),
                                Message(0x7F00, WT_PACKET, 1, whole),
                            }))
        << "the cursor leaves one context and enters the other, still in range";

    // With the left context disabled, x = 1000 falls through to the one below. That one has had
    // the cursor since x = 8000, and its count goes on with 2.
    Enable(1, left, false);
    m_model.Feed(Reading(1000, 1000, 5));
    EXPECT_EQ(TakeSerials(left), std::vector<std::uint32_t>{}) << "a disabled context gets nothing";
    EXPECT_EQ(TakeSerials(whole), (std::vector<std::uint32_t>{2}));
}

// Each step repeats the state of the one before and changes a single thing, so a packet can come
// from that change alone. Entering makes a packet first; after that the masks decide.
TEST_F(PenModel, AContextThatHasTheCursorGetsPacketsForItsMoveAndButtonMasksOnly)
{
    ContextSetUp setUp;
    setUp.packetData = PK_SERIAL_NUMBER;
    // Just x counts as a move. The two button masks name different buttons: button 0 counts when
    // it goes down and button 1 when it comes up, so a mix-up of the masks would show in the last
    // four steps.
    setUp.moveMask = PK_X;
    setUp.buttonDownMask = 0x1;
    setUp.buttonUpMask = 0x2;
    const std::uint16_t handle = Open(setUp);
    const struct {
        const char* name;
        PenSample sample;
        bool packet;
    } steps[] = {
        {"entering", Reading(100, 100), true},
        {"pressure only", Reading(100, 100, 300), false},
        {"x moves", Reading(200, 100, 300), true},
        {"y only", Reading(200, 150, 300), false},
        {"button 0 down", Reading(200, 150, 300, 0x1), true},
        {"button 1 down", Reading(200, 150, 300, 0x3), false},
        {"button 0 up", Reading(200, 150, 300, 0x2), false},
        {"button 1 up", Reading(200, 150, 300, 0x0), true},
    };
    std::uint32_t serial = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        m_model.Feed(step.sample);
        const std::vector<std::uint32_t> serials = TakeSerials(handle);
        // The count goes up just for steps that make a packet, so this also checks that a reading
        // held back by the masks uses up no serial.
        EXPECT_EQ(serials, step.packet ? std::vector<std::uint32_t>{++serial} : std::vector<std::uint32_t>{});
    }
}

TEST_F(PenModel, SerialsRunFromOneTo7FFFAndStartAgain)
{
    ContextSetUp setUp;
    setUp.packetData = PK_SERIAL_NUMBER;
    const std::uint16_t handle = Open(setUp);
    // Each reading moves, so each makes a packet; the queue keeps the first few.
    for (std::int32_t n = 0; n < 0x7FFE; ++n)
        m_model.Feed(Reading(n % 2 * 5000, 0));
    // Empties the queue after 0x7FFE readings. Packets the full queue turned away have used up
    // serials as well, so the next one is 0x7FFF.
    TakeSerials(handle);
    // The last reading above was at x = 5000 and this loop starts at 0, so its first reading moves
    // too. Serial 0 is skipped when the count starts again.
    for (std::int32_t n = 0; n < 3; ++n)
        m_model.Feed(Reading(n % 2 * 5000, 0));
    EXPECT_EQ(TakeSerials(handle), (std::vector<std::uint32_t>{0x7FFF, 1, 2}));
}

TEST_F(PenModel, APacketLostToAFullQueueLeavesItsSerialOutAndMarksTheNextOne)
{
    ContextSetUp setUp;
    setUp.packetData = PK_STATUS | PK_SERIAL_NUMBER;
    setUp.options = CXO_MESSAGES;
    const std::uint16_t handle = Open(setUp);
    // Room for two packets. A new size empties the queue, so it is set before the first reading.
    Set(OnQueue(handle, EParameterIDRange), Le16(2));
    TakePosted();
    for (std::int32_t x = 0; x < 3; ++x)
        m_model.Feed(Reading(x * 1000, 0));
    // Three readings took serials 1 to 3, but the third found the queue full. Its loss shows
    // later, as the gap before 4 and the TPS_QUEUE_ERR on that packet.
    EXPECT_EQ(TakePackets(handle, setUp.packetData), (std::vector<Bytes>{Le32s({0, 1}), Le32s({0, 2})}));
    m_model.Feed(Reading(3000, 0));
    EXPECT_EQ(TakePackets(handle, setUp.packetData), (std::vector<Bytes>{Le32s({TPS_QUEUE_ERR, 4})}));
    std::vector<std::uint32_t> packetMessages;
    for (const Posted& posted : TakePosted()) {
        // WT_PACKET has offset 0 and so equals the message base. The filter leaves out the
        // WT_PROXIMITY of the pen's entry.
        if (posted.message.msg == 0x7F00)
            packetMessages.push_back(posted.message.wparam);
    }
    EXPECT_EQ(packetMessages, (std::vector<std::uint32_t>{1, 2, 4})) << "no WT_PACKET for the lost packet";
}

// Such a context exists as one copy on each tablet, each configured for its own tablet's size. The
// copies share a queue, a serial count and the handle the application knows.
TEST_F(PenModel, AContextOnAllTabletsTakesThePacketsOfEveryTabletUnderItsOneHandle)
{
    ContextSetUp setUp;
    setUp.packetData = PK_CONTEXT | PK_SERIAL_NUMBER | PK_CURSOR | PK_X | PK_Y;
    const std::uint16_t onFirst = Create(1, kAllTablets);
    const std::uint16_t onSecond = Create(4, kAllTablets);
    ASSERT_EQ(onFirst & 0x7FF, onSecond & 0x7FF) << "both tablets' first context";
    Configure(1, onFirst, setUp);
    setUp.inExtent = {1000, 1000, 0};
    Configure(4, onSecond, setUp);
    Enable(1, onFirst);
    Enable(4, onSecond);
    // The low 11 bits are the part of the handle that both copies have in common, and the
    // application uses them alone. Packets, messages and queue reads are all expected to carry
    // this value.
    const std::uint32_t handle = onFirst & 0x7FF;
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{Message(0x7F00, WT_CTXOPEN, handle, CXS_ONTOP)})) << "one open";

    m_model.Feed(Reading(9999, 4999));
    PenSample onTablet4 = Reading(999, 0);
    onTablet4.tablet = 4;
    m_model.Feed(onTablet4);
    // The cursor is the tablet's ID × 6 + slot: 1 × 6 + 1 = 7 and 4 × 6 + 1 = 25. On tablet 4, x =
    // 999 maps one to one, and y = 0 is the top: 999 × 500 / 1000 = 499.5 arrives as 499. The
    // second serial is 2 because the count runs across tablets.
    EXPECT_EQ(TakePackets(handle, setUp.packetData),
              (std::vector<Bytes>{Le32s({handle, 1, 7, 999, 0}), Le32s({handle, 2, 25, 999, 499})}));
    const std::vector<Posted> posted = TakePosted();
    ASSERT_FALSE(posted.empty());
    // WT_PROXIMITY has the handle in wparam, the other two messages of a stroke in lparam, so
    // either place will do.
    for (const Posted& message : posted)
        EXPECT_TRUE(message.message.wparam == handle || message.message.lparam == handle) << message;
}

// The interface root's two mouse switches, as the library's mouse-data call sets them.
TEST_F(PenModel, ThePenDrivesThePointerAsTheMouseSwitchesSay)
{
    std::vector<service::PointerAction> actions;
    // The sink writes to a local of this test, so no reading may be fed once the body has ended.
    m_model.SetPointerSink([&](const service::PointerAction& action) { actions.push_back(action); });
    const KeyChain toMouse = {At(EObjectIDTAA), At(EParameterIDSetSendWintabToMouse)};
    const KeyChain keptByContext = {At(EObjectIDTAA), At(EParameterIDMouseDataOption)};

    m_model.Feed(Reading(0, 0, 0, 1));
    m_model.Feed(OutOfRange(0, 0));
    // An action holds x, y, the buttons that go down and those that go up. The pen leaves with its
    // button still held, so the release has to come from the leaving itself; without it the
    // pointer would keep dragging.
    EXPECT_EQ(actions, (std::vector<service::PointerAction>{{0, 0, service::kLeftButton, 0}, {0, 0, 0, service::kLeftButton}}))
        << "the tip, a pen without controls, is the left button; leaving lets go";
    actions.clear();

    ASSERT_EQ(Ask(ECommand::Set, toMouse, {0}).status, 0);
    m_model.Feed(Reading(100, 100, 0, 1));
    EXPECT_TRUE(actions.empty()) << "switched off";
    // Sending is switched on again first, so that the context is the one thing left that can hold
    // the pointer back in the last check.
    ASSERT_EQ(Ask(ECommand::Set, toMouse, {1}).status, 0);
    ASSERT_EQ(Ask(ECommand::Set, keptByContext, {1}).status, 0);
    Open(ContextSetUp{});
    m_model.Feed(Reading(200, 200, 0, 1));
    EXPECT_TRUE(actions.empty()) << "a digitizing context that has the cursor keeps the pen";
}

// Collects the messages of a context's whole life in one list. Each carries the handle in wparam
// and the status flags of that moment in lparam, which is why CXS_DISABLED stays set from the
// disabling to the close.
TEST_F(PenModel, ContextsTellTheirOwnersWhenTheyOpenChangeMoveAndClose)
{
    const std::uint16_t first = Create(1);
    Configure(1, first, {});
    EXPECT_EQ(TakePosted(), std::vector<Posted>{}) << "nothing before the open completes";
    Enable(1, first);
    Configure(1, first, {});  // a WTSet: ends with the origin mark
    Enable(1, first, false);
    const std::uint16_t second = Open();
    // Writing 1 moves the context to the top of its tablet's order, 0 to the bottom.
    const auto overlap = [&](std::uint16_t handle, bool toTop) {
        Set({At(EObjectIDTablet, 1), At(EObjectIDTabletMgr), At(EParameterIDStatusSubordinate, handle, kAddressByHandle)},
            Le16(toTop ? 1 : 0));
    };
    // The second context opened over the first, so this changes the order. One WT_CTXOVERLAP is
    // expected, for the context that was moved; the one it passed hears nothing.
    overlap(first, true);
    ASSERT_EQ(Ask(ECommand::Destroy,
                  {At(EObjectIDTablet, 1), At(EObjectIDTabletMgr), At(EParameterIDActiveContext, first, kAddressByHandle)})
                  .status,
              0);
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{
                                Message(0x7F00, WT_CTXOPEN, first, CXS_ONTOP),
                                Message(0x7F00, WT_CTXUPDATE, first, CXS_ONTOP),
                                Message(0x7F00, WT_CTXUPDATE, first, CXS_ONTOP | CXS_DISABLED),
                                Message(0x7F00, WT_CTXOPEN, second, CXS_ONTOP),
                                Message(0x7F00, WT_CTXOVERLAP, first, CXS_ONTOP | CXS_DISABLED),
                                Message(0x7F00, WT_CTXCLOSE, first, CXS_ONTOP | CXS_DISABLED),
                            }));

    ContextSetUp noWindow;
    noWindow.window = 0;
    // Opens over the second context, which also covers the whole tablet and does have a window. An
    // empty list therefore also shows that the reading went to the context on top.
    Open(noWindow);
    m_model.Feed(Reading(10, 10));
    EXPECT_EQ(TakePosted(), std::vector<Posted>{}) << "a context without a window hears nothing";
}

// Slot numbers run from 0 to 5, since cursors are numbered six to a tablet. No context is open in
// the first part, so Delivered means that the model accepted the reading, not that a packet was
// made.
TEST_F(PenModel, AReadingNamesATabletThatSensesAndOneOfItsCursors)
{
    const struct {
        const char* name;
        std::uint16_t tablet;
        std::uint8_t slot;
        PenResult result;
    } cases[] = {
        {"no tablet has the ID", 9, 1, PenResult::NoTablet},
        {"an empty slot", 1, 0, PenResult::NoCursor},
        {"no such slot", 1, 6, PenResult::NoCursor},
        {"a tablet switched off", 6, 1, PenResult::TabletOff},
        {"the eraser", 1, 2, PenResult::Delivered},
    };
    for (const auto& entry : cases) {
        PenSample sample = Reading(0, 0);
        sample.tablet = entry.tablet;
        sample.slot = entry.slot;
        EXPECT_EQ(m_model.Feed(sample), entry.result) << entry.name;
    }
    // This number counts tablets by their position in the configuration, while PK_CURSOR counts by
    // system ID. The eraser of tablet 1 is 0 × 6 + 2 = 2 here and 1 × 6 + 2 = 8 in a packet; the
    // pen of tablet 4 is 1 × 6 + 1 = 7 here and 25 in a packet.
    EXPECT_EQ(Ask(ECommand::Get, {At(EObjectIDTablet, 1), At(EParameterIDLastTransducerUsed)}).data, Le16(2))
        << "tablet position 0 × 6 + the eraser's slot";
    PenSample onTablet4 = Reading(0, 0);
    onTablet4.tablet = 4;
    m_model.Feed(onTablet4);
    EXPECT_EQ(Ask(ECommand::Get, {At(EObjectIDTablet, 4), At(EParameterIDLastTransducerUsed)}).data, Le16(7));

    ContextSetUp setUp;
    setUp.packetData = PK_STATUS | PK_CURSOR;
    const std::uint16_t handle = Open(setUp);
    PenSample eraser = Reading(0, 0);
    eraser.slot = 2;
    m_model.Feed(eraser);
    // The eraser's packets carry TPS_INVERT in their status without any button or pressure.
    EXPECT_EQ(TakePackets(handle, setUp.packetData), (std::vector<Bytes>{Le32s({TPS_INVERT, 8})}));
}

}  // namespace
}  // namespace qor::test
