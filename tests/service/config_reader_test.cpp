// The set-up files: what the reader refuses and says about it, and set-ups other than the
// built-in one served by the model.
#include <string>

#include "link/event_packet.h"
#include "service/model/config_reader.h"
#include "service/model/tablet_model.h"
#include "service/service_status.h"
#include "tests/service/service_fixture.h"
#include "tests/support/scratch.h"

namespace qor::test {
namespace {

using service::model::ConfigError;
using service::model::ModelConfig;
using Bytes = std::vector<std::uint8_t>;

const struct {
    const char* name;
    const char* text;
    std::size_t line;
    const char* says;
} kBadConfigs[] = {
    {"nothing at all", "# only a comment\n", 0, "no [tablet] section"},
    {"a key before any section", "name = x\n[tablet 1]\n", 1, "before the first section"},
    {"an unknown section", "[tablet 1]\n[pen 1]\n", 2, "unknown section"},
    {"an unclosed title", "[tablet 1\n", 1, "closing ]"},
    {"a system ID too large", "[tablet 70000]\n", 1, "system ID from 0 to 30"},
    {"a system ID past a handle's tablet field", "[tablet 31]\n", 1, "system ID from 0 to 30"},
    {"a tablet twice", "[tablet 1]\n[tablet 2]\n[tablet 1]\n", 3, "tablet 1 is described twice"},
    {"an unknown key", "[tablet 1]\ncolour = red\n", 2, "unknown key \"colour\""},
    {"a line without =", "[tablet 1]\nname Pen\n", 2, "key = value"},
    {"a number out of range", "[tablet 1]\npacket rate = 70000\n", 2, "packet rate needs a number from 0 to 65535"},
    {"a number that is none", "[tablet 1]\noem code = 0xZZ\n", 2, "oem code needs a number"},
    {"an axis with three words", "[tablet 1]\nx = 0 100 inches\n", 2, "x needs: min max units resolution"},
    {"an axis with unknown units", "[tablet 1]\ny = 0 100 furlongs 10\n", 2, "y needs"},
    {"an axis upside down", "[tablet 1]\npressure = 10 0 none 0\n", 2, "min above its max"},
    {"status neither on nor off", "[tablet 1]\nstatus = maybe\n", 2, "status needs on or off"},
    {"a name too long", "[tablet 1]\nname = " "0123456789012345678901234567890123456789012345678901234567890123456789"
                        "0123456789012345678901234567890123456789012345678901234567890123456789"
                        "0123456789012345678901234567890123456789012345678901234567890123456789"
                        "0123456789012345678901234567890123456789012345678901234567890123456789\n",
     2, "longer than 254"},
    {"a transducer of no tablet", "[tablet 1]\n[transducer 2.1]\n", 2, "tablet 2, which has no [tablet] section"},
    {"a seventh slot", "[tablet 1]\n[transducer 1.6]\n", 2, "slot from 0 to 5"},
    {"a slot twice", "[tablet 1]\n[transducer 1.1]\n[transducer 1.1]\n", 3, "slot 1 of tablet 1 is described twice"},
    {"a control of an empty slot", "[tablet 1]\n[control 1.1.1]\n", 2, "no [transducer] section"},
    {"controls out of order", "[tablet 1]\n[transducer 1.1]\n[control 1.1.2]\n", 3, "the next one is 1"},
    {"a tablet key in a control", "[tablet 1]\n[transducer 1.1]\n[control 1.1.1]\nx = 0 1 none 0\n", 4,
     "unknown key \"x\""},
};

// Runs the texts straight through the parser, without a service. The expected piece may stand
// anywhere in the message, so the wording round it can change without touching the table, but the
// quoted keys and numbers can't.
TEST(ConfigReader, SaysOnWhichLineAndWhatIsWrong)
{
    for (const auto& entry : kBadConfigs) {
        SCOPED_TRACE(entry.name);
        const auto parsed = service::model::ParseConfig(entry.text);
        const auto* error = std::get_if<ConfigError>(&parsed);
        // A null pointer means the parser accepted the text. The assertion has to come before the
        // two reads through the pointer, and it ends the whole test, so the rows after a wrongly
        // accepted one are not tried.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, entry.line);
        EXPECT_NE(error->message.find(entry.says), std::string::npos) << error->message;
    }
}

// One text mixes what the reader has to put up with: a comment after a title, CRLF and LF line
// ends, spaces before a key and round a value, and decimal, negative and hexadecimal numbers.
TEST(ConfigReader, ReadsEveryFieldOfASection)
{
    const auto parsed = service::model::ParseConfig(
        "[tablet 5]  # comment\r\n  name =  Spaced   Name  \r\nx = -10 0x20 circle 0.5\nstatus = off\n"
        "[transducer 5.4]\ntype = 0x0822\nbutton bits = 255\n[control 5.4.1]\nfunction = 7\n");
    const auto* config = std::get_if<ModelConfig>(&parsed);
    ASSERT_NE(config, nullptr) << std::get<ConfigError>(parsed).Text();
    ASSERT_EQ(config->tablets.size(), 1u);
    const auto& tablet = config->tablets[0];
    EXPECT_EQ(tablet.systemId, 5);
    // Spaces at both ends of a value are dropped, while the three in the middle belong to the name
    // and stay.
    EXPECT_EQ(tablet.name, "Spaced   Name");
    EXPECT_EQ(tablet.dimensions[0].min, -10);
    EXPECT_EQ(tablet.dimensions[0].max, 0x20);
    EXPECT_EQ(tablet.dimensions[0].units, 3u);
    // The resolution is kept as 16.16 fixed point: 0.5 × 65536 = 32768, which is 0x8000.
    EXPECT_EQ(tablet.dimensions[0].resolution, 0x8000u);
    // The text has no y line. An axis that isn't described must read as missing, not as an axis
    // from 0 to 0.
    EXPECT_EQ(tablet.dimensions[1].units, service::model::kAxisMissing);
    EXPECT_FALSE(tablet.on);
    // The title 5.4 is tablet 5, slot 4. Slots are optional values at fixed places, so the one
    // transducer sits at index 4 and not at index 0, and has_value() must hold before the reads
    // below.
    ASSERT_TRUE(tablet.slots[4].has_value());
    EXPECT_EQ(tablet.slots[4]->cursorType, 0x0822);
    EXPECT_EQ(tablet.slots[4]->buttonBits, 255);
    ASSERT_EQ(tablet.slots[4]->controls.size(), 1u);
    EXPECT_EQ(tablet.slots[4]->controls[0].function, 7u);
    EXPECT_EQ(tablet.slots[4]->controls[0].name, "Button 1") << "a control without a name is named by its number";
}

// The example set-ups are looked up in a configs folder under ProgramDirectory(), so they have to
// lie there when the tests run.
std::string ConfigPath(const char* name) { return Narrow(ProgramDirectory()) + "\\configs\\" + name; }

// Returns a value, so it can't use the fatal ASSERT macros, which need a void function. It records
// the failure with the reader's own text and hands back a set-up without tablets, and the calling
// test goes on with that.
ModelConfig ExampleConfig(const char* name)
{
    auto parsed = service::model::ReadConfigFile(ConfigPath(name));
    if (const auto* error = std::get_if<ConfigError>(&parsed))
        ADD_FAILURE() << name << ": " << error->Text();
    return std::get_if<ModelConfig>(&parsed) ? std::get<ModelConfig>(parsed) : ModelConfig{};
}

TEST(ConfigReader, EveryExampleSetUpReads)
{
    for (const char* name : {"two-tablets.ini", "odd-tablet.ini", "mixed-tablets.ini"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ExampleConfig(name).tablets.empty());
    }
    // A file that can't be read comes back as a ConfigError like any bad text. No line is to
    // blame, so the line is 0.
    const auto missing = service::model::ReadConfigFile(ConfigPath("no-such-file.ini"));
    ASSERT_TRUE(std::holds_alternative<ConfigError>(missing));
    EXPECT_EQ(std::get<ConfigError>(missing).line, 0u);
}


// Takes at most count bytes. A reply that is too short gives a shorter result, which then fails
// the comparison instead of being read past its end.
Bytes Start(const Bytes& data, std::size_t count) { return Bytes(data.begin(), data.begin() + std::min(count, data.size())); }

class TwoTablets : public ServiceTest {
protected:
    void SetUp() override
    {
        // Puts a model built from the example file in place of the fixture's own before the first
        // request is sent.
        Restart({}, std::make_unique<service::model::TabletModel>(ExampleConfig("two-tablets.ini")));
    }
    Bytes Get(const std::vector<ChainKey>& chain) { return Ask(Client(), ECommand::Get, chain).data; }
};

// Asks for the same two tablets in both ways: positions 0 and 1 lead to system IDs 3 and 7, and
// the remaining reads use the system ID. Different names and ranges on the two show up a model
// that answers for the wrong tablet.
TEST_F(TwoTablets, EachTabletIsFoundByPositionAndBySystemIdWithItsOwnAxes)
{
    EXPECT_EQ(Get({{EObjectIDSystem}, {EParameterIDCount, EObjectIDTablet}}), Le16(2));
    const struct {
        std::uint16_t systemId;
        const char* name;
        std::uint32_t xMax;
        std::uint16_t pressureMax;
    } tablets[] = {{3, "Orvela Qor Pen Tablet L", 62200, 8191}, {7, "Orvela Qor Sketch S", 15200, 2047}};
    for (std::uint32_t position = 0; position < 2; ++position) {
        const auto& tablet = tablets[position];
        SCOPED_TRACE(tablet.name);
        EXPECT_EQ(Get({{EObjectIDTablet, position, kAddressByPosition}, {EParameterIDTabletSystemID}}), Le16(tablet.systemId));
        const Bytes name = Get({{EObjectIDTablet, tablet.systemId}, {EParameterIDName}});
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data())), tablet.name);
        const Bytes axes = Get({{EObjectIDTablet, tablet.systemId}, {EObjectIDTabletMgr}, {EParameterIDDimensions}});
        // Three axes of 16 bytes each: the minimum at offset 0, the maximum at 4, the units at 8
        // and the resolution at 12.
        ASSERT_EQ(axes.size(), 48u);
        // Puts the low three bytes of the x maximum together, lowest first: 62200 arrives as F8 F2
        // 00, and 0xF8 + 0xF2 × 256 = 62200.
        EXPECT_EQ(axes[4] | axes[5] << 8 | axes[6] << 16, static_cast<int>(tablet.xMax));
        const Bytes pressure = Get({{EObjectIDTablet, tablet.systemId}, {EParameterIDNormalPressure}});
        // Skips the four bytes of the minimum and compares the low two bytes of the maximum.
        EXPECT_EQ(Start(Bytes(pressure.begin() + 4, pressure.end()), 2), Le16(tablet.pressureMax));
    }
    // The second tablet's pen tip: service index 6 + 1, cursor number 7 × 6 + 1.
    EXPECT_EQ(Get({{EObjectIDTAA}, {EParameterIDTAAIDForIndex, 7}}), Le16(43));
    // This test sends no pen input, yet both "last used" values are answered rather than refused.
    // The tablet named is the first of the set-up, system ID 3.
    EXPECT_EQ(Get({{EObjectIDTablet, 7}, {EParameterIDLastTransducerUsed}}), Le16(7));
    EXPECT_EQ(Get({{EObjectIDSystem}, {EParameterIDLastTabletUsed}}), Le16(3));
    // Without tilt the orientation axes are all missing.
    const Bytes orientation = Get({{EObjectIDTablet, 7}, {EParameterIDOrientation}});
    ASSERT_EQ(orientation.size(), 48u);
    // Reads the units byte of each axis, at offsets 8, 24 and 40; 255 marks an axis the tablet
    // doesn't have.
    for (std::size_t axis = 0; axis < 3; ++axis)
        EXPECT_EQ(orientation[axis * 16 + 8], 255) << axis;
    // A transducer key may carry a cursor number of its tablet instead of the slot.
    const Bytes pen = Get({{EObjectIDTablet, 7}, {EObjectIDTransducer, 43, kAddressBySlot}, {EParameterIDName}});
    // 43 − 7 × 6 = 1, so the key means slot 1 of tablet 7. An empty answer must stop the test
    // here, because the next line reads the data as a C string.
    ASSERT_FALSE(pen.empty());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pen.data())), "Sketch Pen");
}

// The set-up has system IDs 3 and 7 at positions 0 and 1, so 0, 1 and 4 name nothing, nor does
// position 2. A refusal carries its status and no data, and a success must carry data.
TEST_F(TwoTablets, KeysThatNameNoTabletAreRefusedButAllTabletsNamesTheFirst)
{
    const struct {
        const char* name;
        std::vector<ChainKey> chain;
        std::uint16_t status;
    } cases[] = {
        {"a system ID no tablet has", {{EObjectIDTablet, 1}, {EParameterIDName}}, service::kStatusUnknownParameter},
        {"system ID 0, which no tablet has here", {{EObjectIDTablet, 0}, {EParameterIDName}},
         service::kStatusUnknownParameter},
        {"a tablet position past the count", {{EObjectIDTablet, 2, kAddressByPosition}, {EParameterIDName}},
         service::kStatusUnknownParameter},
        {"a system ID no tablet has, deeper", {{EObjectIDTablet, 4}, {EObjectIDTabletMgr}, {EParameterIDDimensions}},
         service::kStatusUnknownParameter},
        {"all tablets", {{EObjectIDTablet, 0xFFFFFFFF}, {EParameterIDName}}, 0},
        // The library asks the interface's context limit of tablet 0 whatever the set-up.
        {"the context limit", {{EObjectIDTablet, 0}, {EObjectIDTabletMgr}, {EParameterIDMaxItems, EObjectIDContext}}, 0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const Reply reply = Ask(Client(), ECommand::Get, entry.chain);
        EXPECT_EQ(reply.status, entry.status);
        EXPECT_EQ(reply.data.empty(), entry.status != 0);
    }
    // The two answers are compared whole, which shows that the value for all tablets picks system
    // ID 3, the first one described.
    EXPECT_EQ(Ask(Client(), ECommand::Get, {{EObjectIDTablet, 0xFFFFFFFF}, {EParameterIDName}}).data,
              Ask(Client(), ECommand::Get, {{EObjectIDTablet, 3}, {EParameterIDName}}).data);
}

// Uses the plain fixture and restarts it with a set-up of one tablet, system ID 0, that has gaps:
// no y, no pressure, and a single transducer in slot 3.
TEST_F(ServiceTest, ASetUpWithMissingAxesAnswersThemAsMissing)
{
    Restart({}, std::make_unique<service::model::TabletModel>(ExampleConfig("odd-tablet.ini")));
    const auto get = [&](const std::vector<ChainKey>& chain) { return Ask(Client(), ECommand::Get, chain).data; };
    EXPECT_EQ(get({{EObjectIDSystem}, {EParameterIDCount, EObjectIDTablet}}), Le16(1));
    // The same count with 2 as the key's mode leaves the switched-off tablet out, so 1 becomes 0.
    EXPECT_EQ(get({{EObjectIDSystem}, {EParameterIDCount, EObjectIDTablet, 2}}), Le16(0)) << "switched off";
    const Bytes axes = get({{EObjectIDTablet, 0}, {EObjectIDTabletMgr}, {EParameterIDDimensions}});
    ASSERT_EQ(axes.size(), 48u);
    EXPECT_EQ(axes[8], 1) << "x in inches";
    // Missing (255) and present without units (0) are different answers, and a client has to be
    // able to tell them apart.
    EXPECT_EQ(axes[16 + 8], 255) << "no y";
    EXPECT_EQ(axes[32 + 8], 0) << "z without units";
    EXPECT_EQ(get({{EObjectIDTablet, 0}, {EParameterIDNormalPressure}})[8], 255);
    // Byte 0 is the letter and byte 1 the end of the string, so the answer needs at least two
    // bytes even for the shortest name.
    EXPECT_EQ(get({{EObjectIDTablet, 0}, {EObjectIDTransducer, 3, kAddressBySlot}, {EParameterIDName}})[1], 0)
        << "a one-letter name";
    // With system ID 0 the cursor number equals the slot: 0 × 6 + 3 = 3.
    EXPECT_EQ(get({{EObjectIDTAA}, {EParameterIDTAAIDForIndex, 3}}), Le16(3));
    EXPECT_EQ(get({{EObjectIDTablet, 0}, {EParameterIDLastTransducerUsed}}), Le16(3)) << "the puck is all there is";
    // Slot 1 is a valid number, but nothing is described in it, and an empty slot is refused like
    // an object that doesn't exist.
    EXPECT_EQ(Ask(Client(), ECommand::Get, {{EObjectIDTablet, 0}, {EObjectIDTransducer, 1, kAddressBySlot}, {EParameterIDName}}).status,
              service::kStatusUnknownParameter);
}

}  // namespace
}  // namespace qor::test
