// The objects of the built-in set-up: what they answer, how a chain finds them or fails to, and
// the objects clients make (managers, application objects).
#include <algorithm>
#include <string_view>

#include "link/event_packet.h"
#include "service/service_status.h"
#include "tests/service/service_fixture.h"

namespace qor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;


// Checks the objects of the built-in set-up through client requests: the values they answer, the
// chains that are refused, and the managers and application objects that come into being on
// request. The default values stand in a table that one test walks through. On, Slot and Control
// build the chains by adding keys to shorter ones, while Text gives the bytes of a name with its
// closing zero, as the service sends it. The manager tests create an object first, then read and
// destroy it by the handle from the answer.
Bytes Text(std::string_view text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

constexpr std::uint32_t kMissing = 255;  // the units of an axis the tablet does not have

const std::vector<ChainKey> kTablet = {{EObjectIDTablet, 0}};

// Takes the chain by value, so a shared one such as kTablet stays as it is and calls can be
// nested.
std::vector<ChainKey> On(std::vector<ChainKey> chain, ChainKey parameter)
{
    chain.push_back(parameter);
    return chain;
}

std::vector<ChainKey> Slot(std::uint32_t slot) { return {{EObjectIDTablet, 0}, {EObjectIDTransducer, slot, kAddressBySlot}}; }
std::vector<ChainKey> Control(std::uint32_t slot, std::uint32_t control)
{
    return On(Slot(slot), {EObjectIDControl, control});
}

// Only the bytes in starts are compared, from offset on. The rest of a longer answer is left
// unchecked, so a row can pick one axis or one point out of it.
struct ValueCase {
    const char* name;
    std::vector<ChainKey> chain;
    Bytes starts;  // the answer's first bytes
    std::size_t offset = 0;  // where in the answer they are
};

const ValueCase kDefaultValues[] = {
    {"tablet count, all", {{EObjectIDSystem}, {EParameterIDCount, EObjectIDTablet}}, Le16(1)},
    {"tablet count, switched on", {{EObjectIDSystem}, {EParameterIDCount, EObjectIDTablet, 1}}, Le16(1)},
    {"system ID by position", {{EObjectIDTablet, 0, kAddressByPosition}, {EParameterIDTabletSystemID}}, Le16(0)},
    {"last tablet used", {{EObjectIDSystem}, {EParameterIDLastTabletUsed}}, Le16(0)},
    {"interface name", {{EObjectIDTAA}, {EParameterIDName}}, Text("Orvela Qor Wintab")},
    {"Wintab version 1.4", {{EObjectIDTAA}, {EParameterIDSpecVersion}}, Le16(0x0104)},
    {"most managers", {{EObjectIDTAA}, {EParameterIDUser, EParameterIDMaxItems}}, Le16(16)},
    {"open managers", {{EObjectIDTAA}, {EParameterIDUser, EParameterIDCount}}, Le16(0)},
    {"last transducer used: the pen tip", On(kTablet, {EParameterIDLastTransducerUsed}), Le16(1)},
    {"the pen tip's cursor number", {{EObjectIDTAA}, {EParameterIDTAAIDForIndex, 1}}, Le16(1)},
    {"an empty slot has no cursor", {{EObjectIDTAA}, {EParameterIDTAAIDForIndex, 3}}, Le16(0xFFFF)},
    {"a slot past the tablets has none", {{EObjectIDTAA}, {EParameterIDTAAIDForIndex, 6}}, Le16(0xFFFF)},
    {"tablet name", On(kTablet, {EParameterIDName}), Text("Orvela Qor Pen Tablet M")},
    {"x axis", On(On(kTablet, {EObjectIDTabletMgr}), {EParameterIDDimensions}), Le32s({0, 44704, 2, 2000 << 16})},
    {"y axis", On(On(kTablet, {EObjectIDTabletMgr}), {EParameterIDDimensions}), Le32s({0, 27940, 2, 2000 << 16}), 16},
    {"no z axis", On(On(kTablet, {EObjectIDTabletMgr}), {EParameterIDDimensions}), Le32s({0, 0, kMissing}), 32},
    {"8192 pressure levels", On(kTablet, {EParameterIDNormalPressure}), Le32s({0, 8191, 0, 0})},
    {"no tangent pressure", On(kTablet, {EParameterIDTangentPressure}), Le32s({0, 0, kMissing, 0})},
    {"azimuth: 3600 per circle", On(kTablet, {EParameterIDOrientation}), Le32s({0, 3599, 3, 3600u << 16})},
    {"altitude", On(kTablet, {EParameterIDOrientation}), Le32s({0, 900, 3, 3600u << 16}), 16},
    {"no twist", On(kTablet, {EParameterIDOrientation}), Le32s({0, 0, kMissing, 0}), 32},
    {"OEM code", On(kTablet, {EParameterIDFirmwareOEMCode}), {0}},
    {"switched on", On(kTablet, {EParameterIDTabletStatus}), {1}},
    {"no contexts open", On(On(kTablet, {EObjectIDTabletMgr}), {EParameterIDCount, EObjectIDContext}), Le16(0)},
    {"the template maps the whole tablet", On(On(kTablet, {EObjectIDTemplate}), {EParameterIDInputExtent}),
     Le32s({44705, 27941, 0})},
    {"the puck", On(Slot(0), {EParameterIDName}), Text("Puck")},
    {"the pen's four controls", On(Slot(1), {EParameterIDButtons}), {4}},
    {"the pen's last control is its eraser", On(Control(1, 4), {EParameterIDName}), Text("Eraser")},
    {"the eraser's one control", On(Control(2, 1), {EParameterIDName}), Text("Eraser")},
    {"a curve over every pressure level", On(Control(1, 1), {EParameterIDPressCurveWintab}), Le16(256)},
    {"the curve's last point is the top level", On(Control(1, 1), {EParameterIDPressCurveWintab}), Le16(8191), 512},
};

TEST_F(ServiceTest, TheBuiltInSetUpAnswersWhatItIs)
{
    for (const ValueCase& entry : kDefaultValues) {
        SCOPED_TRACE(entry.name);
        const Reply reply = Ask(Client(), ECommand::Get, entry.chain);
        EXPECT_EQ(reply.status, 0);
        // Has to stop the test, because the iterators below would otherwise run past the end of a
        // short answer.
        ASSERT_GE(reply.data.size(), entry.offset + entry.starts.size());
        EXPECT_EQ(Bytes(reply.data.begin() + static_cast<std::ptrdiff_t>(entry.offset),
                        reply.data.begin() + static_cast<std::ptrdiff_t>(entry.offset + entry.starts.size())),
                  entry.starts);
    }
}

TEST_F(ServiceTest, ChainsThatNameNoObjectAreRefused)
{
    const ChainKey name{EParameterIDName};
    const struct {
        const char* name;
        std::vector<ChainKey> chain;
    } cases[] = {
        {"an unknown system ID", {{EObjectIDTablet, 9}, name}},
        {"a position past the tablets", {{EObjectIDTablet, 1, kAddressByPosition}, name}},
        {"a tablet by handle", {{EObjectIDTablet, 1, kAddressByHandle}, name}},
        {"a tablet by text", {{EObjectIDTablet, 0, kAddressByText}, name}},
        {"an empty slot", On(Slot(3), name)},
        {"a slot past the six", {{EObjectIDTablet, 0}, {EObjectIDTransducer, 12, kAddressBySlot}, name}},
        {"a transducer by value", {{EObjectIDTablet, 0}, {EObjectIDTransducer, 1}, name}},
        {"control 0: controls count from 1", On(Control(1, 0), name)},
        {"a control past the last", On(Control(1, 5), name)},
        {"a transducer under the root", {{EObjectIDTAA}, {EObjectIDTransducer, 1, kAddressBySlot}, name}},
        {"a template without its tablet", {{EObjectIDTemplate}, name}},
        {"the system by another value", {{EObjectIDSystem, 1}, {EParameterIDLastTabletUsed}}},
        {"an unknown manager", {{EObjectIDTAA}, {EObjectIDTAAIFManager, 999}, {EParameterIDPlatformData}}},
        {"an object id as the parameter", kTablet},
        {"a parameter id as an object", {{EParameterIDName}, {EObjectIDTablet, 0}, name}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const Reply reply = Ask(Client(), ECommand::Get, entry.chain);
        EXPECT_EQ(reply.outcome, Outcome::Answered);
        EXPECT_EQ(reply.status, service::kStatusUnknownParameter);
        EXPECT_TRUE(reply.data.empty());
    }
}

TEST_F(ServiceTest, SwitchedOffTabletsAreCountedOnlyInCountModeZero)
{
    // The built-in set-up has one tablet, so with it off mode 0 counts 1 and the modes 1 and 2
    // count 0.
    ASSERT_EQ(Ask(Client(), ECommand::Set, On(kTablet, {EParameterIDTabletStatus}), {0}).status, 0);
    for (const std::int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        const Reply count = Ask(Client(), ECommand::Get, {{EObjectIDSystem}, {EParameterIDCount, EObjectIDTablet, mode}});
        EXPECT_EQ(count.data, Le16(mode == 0 ? 1 : 0));
    }
}

// Managers are created through this parameter key, and destroyed through it with the handle as its
// value. Reading one goes through the object key EObjectIDTAAIFManager instead, as in ManagerData.
const std::vector<ChainKey> kManagers = {{EObjectIDTAA}, {EParameterIDTAAIFManager}};

// A manager creation record: message base, handle (0), window, reserved.
Bytes ManagerRecord(std::uint32_t window) { return Le32s({0x7FF0, 0, window, 0}); }

// The handle is the second 32-bit field, and its low two bytes are used, low byte first. An answer
// that is not a whole record of 16 bytes gives 0.
std::uint16_t HandleOf(const Reply& made) { return made.data.size() == 16 ? made.data[4] | made.data[5] << 8 : 0; }

std::vector<ChainKey> ManagerData(std::uint16_t handle)
{
    return {{EObjectIDTAA}, {EObjectIDTAAIFManager, handle}, {EParameterIDPlatformData}};
}

TEST_F(ServiceTest, ManagersAreMadeWithTheirRecordAndGoneWhenDestroyed)
{
    const Reply first = Ask(Client(), ECommand::Create, kManagers, ManagerRecord(0x10020));
    // A second manager is needed to show that destroying the first leaves the others alone.
    const Reply second = Ask(Client(), ECommand::Create, kManagers, ManagerRecord(0x10030));
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    const std::uint16_t a = HandleOf(first);
    const std::uint16_t b = HandleOf(second);
    // 0 is also what HandleOf gives for a bad answer, so this rules out both.
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    Bytes expected = ManagerRecord(0x10020);
    expected[4] = static_cast<std::uint8_t>(a);
    expected[5] = static_cast<std::uint8_t>(a >> 8);
    EXPECT_EQ(first.data, expected) << "the record comes back with the handle filled in";
    EXPECT_EQ(Ask(Client(), ECommand::Get, ManagerData(a)).data, expected);
    EXPECT_EQ(Ask(Client(), ECommand::Get, {{EObjectIDTAA}, {EParameterIDUser, EParameterIDCount}}).data, Le16(2));

    EXPECT_EQ(Ask(Client(), ECommand::Destroy, {{EObjectIDTAA}, {EParameterIDTAAIFManager, a}}).status, 0);
    EXPECT_NE(Ask(Client(), ECommand::Get, ManagerData(a)).status, 0);
    // The handle ended with the first destroy and must not work a second time.
    EXPECT_NE(Ask(Client(), ECommand::Destroy, {{EObjectIDTAA}, {EParameterIDTAAIFManager, a}}).status, 0);
    EXPECT_EQ(Ask(Client(), ECommand::Get, ManagerData(b)).status, 0);
    EXPECT_EQ(Ask(Client(), ECommand::Get, {{EObjectIDTAA}, {EParameterIDUser, EParameterIDCount}}).data, Le16(1));
}

TEST_F(ServiceTest, ManagerCreationRefusesABadRecordAndManagersPastTheLimit)
{
    // Half a record: the full one has 16 bytes.
    EXPECT_NE(Ask(Client(), ECommand::Create, kManagers, Bytes(8, 0)).status, 0);
    // Creation takes the key value 0 only. Here the record is good and the value 3 is what gets it
    // refused.
    EXPECT_NE(Ask(Client(), ECommand::Create, {{EObjectIDTAA}, {EParameterIDTAAIFManager, 3}}, ManagerRecord(1)).status, 0);
    // Handles have 16 bits. Cut down to them, 0x10001 would read as handle 1.
    EXPECT_NE(Ask(Client(), ECommand::Destroy, {{EObjectIDTAA}, {EParameterIDTAAIFManager, 0x10001}}).status, 0);
    const Bytes most = Ask(Client(), ECommand::Get, {{EObjectIDTAA}, {EParameterIDUser, EParameterIDMaxItems}}).data;
    ASSERT_EQ(most.size(), 2u);
    // The limit is asked of the service, so the loop follows it if it changes. The creations
    // refused above must not have used up a place, or the loop would hit the limit too early.
    for (int i = 0; i < (most[0] | most[1] << 8); ++i)
        ASSERT_EQ(Ask(Client(), ECommand::Create, kManagers, ManagerRecord(1)).status, 0);
    // One manager more than the limit allows.
    EXPECT_NE(Ask(Client(), ECommand::Create, kManagers, ManagerRecord(1)).status, 0);
}

TEST_F(ServiceTest, EachProcessHasItsOwnApplicationObject)
{
    const auto objectOf = [&](std::uint32_t pid) {
        return Ask(Client(), ECommand::Get, {{EObjectIDSystem}, {EObjectIDApplication}, {EParameterIDApplicationObject, pid}}).data;
    };
    const Bytes mine = objectOf(GetCurrentProcessId());
    // The object belongs to the process id asked about. This one is only a different number and
    // need not be a running process.
    const Bytes other = objectOf(GetCurrentProcessId() + 4);
    ASSERT_EQ(mine.size(), 4u);
    EXPECT_NE(mine, Bytes(4, 0));
    EXPECT_NE(mine, other);
    // Asking again must give the same object and not make a new one.
    EXPECT_EQ(objectOf(GetCurrentProcessId()), mine);
}

}  // namespace
}  // namespace qor::test
