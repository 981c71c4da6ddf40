// The context templates against tablet-sim in another process: each tablet's digitizing and
// system default context by its system ID (WTI_DDCTXS + n, WTI_DSCTXS + n), the defaults for all
// tablets (WTI_DEFCONTEXT, WTI_DEFSYSCTX), item by item and as whole records, narrow and wide.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "tests/integration/info_processes.h"
#include "tests/support/settings_registry.h"

namespace qor::test {
namespace {

constexpr unsigned kDefContext = 3, kDefSysCtx = 4, kDigitizing = 400, kSystem = 500;
constexpr unsigned kNameField = 40;
constexpr std::uint32_t kUnity = 0x10000;
constexpr std::uint32_t kAllDevices = 0xFFFFFFFF;
const std::string kName = "Default context";

// One item per index 1 to 34; nothing for an item that fails.
using ContextItems = std::vector<std::optional<Bytes>>;

// What tablet-sim's template holds for a tablet: the whole tablet, mapped onto itself (digitizing)
// or onto the system's screen (system), which tablet-sim reads as the test reads it.
struct Template {
    std::uint32_t device, packetRate, packetData;
    std::array<std::int32_t, 3> inOrigin, inExtent;
};

Bytes Int(std::int32_t value) { return Le32(static_cast<std::uint32_t>(value)); }

// A name that could not be read: its terminator alone, in a field it keeps whole.
Bytes EmptyName(bool wide = false)
{
    const std::size_t terminator = wide ? 2 : 1;
    return Join({Bytes(terminator, 0), Bytes(terminator * kNameField - terminator, 0xEE)});
}

std::vector<std::string> Since(const TabletSim& sim, std::size_t before)
{
    const std::vector<std::string> wire = Wire(sim);
    return {wire.begin() + static_cast<std::ptrdiff_t>(before), wire.end()};
}

ContextItems ItemsOf(const Template& t, bool system, bool wide = false)
{
    const auto& [orgX, orgY, orgZ] = t.inOrigin;
    const auto& [extX, extY, extZ] = t.inExtent;
    const Bytes zero = Le32(0), unity = Le32(kUnity);
    const Bytes left = Int(GetSystemMetrics(SM_XVIRTUALSCREEN)), top = Int(GetSystemMetrics(SM_YVIRTUALSCREEN));
    const Bytes screenX = Int(GetSystemMetrics(SM_CXVIRTUALSCREEN)), screenY = Int(GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return {wide ? Wide(kName) : Text(kName),
            Le32(system ? 1 : 0),  // CXO_SYSTEM alone
            zero, zero, Le32(0x7FF0), Le32(t.device), Le32(t.packetRate), Le32(t.packetData), zero,
            Le32(t.packetData), Le32(0xFFFFFFFF), Le32(0xFFFFFFFF),
            Int(orgX), zero /* the whole tablet, from its bottom edge */, Int(orgZ),
            Int(extX), Int(extY), Int(extZ),
            system ? left : Int(orgX), system ? top : Int(orgY), Int(orgZ),
            system ? screenX : Int(extX), system ? screenY : Int(extY), Int(extZ),
            unity, unity, unity, Bytes{0, 0, 0, 0},
            left, top, screenX, screenY, unity, unity};
}

// Tablets 3 and 7 of two-tablets.ini, tablet 5 (with a z axis of -512..511) of mixed-tablets.ini.
const Template kLarge{3, 200, 0x15FF, {0, 0, 0}, {62201, 46401, 0}};
const Template kSketch{7, 133, 0x05FF, {0, 0, 0}, {15201, 9501, 0}};
const Template kMixedA{5, 150, 0x01E0, {0, 0, -512}, {20001, 15001, 1024}};

class Contexts : public ::testing::Test {
protected:
    Contexts() { m_settings.Dword(L"TraceToDebugOut", 1); }

    // Every item alone, then the whole record: the name in its full field (the bytes after its
    // terminator left as they were), the other items that answered after it.
    void ExpectTemplate(InfoClient& client, unsigned category, const ContextItems& items, bool wide = false)
    {
        Bytes record;
        for (unsigned index = 1; index <= items.size(); ++index) {
            SCOPED_TRACE(index);
            const auto& item = items[index - 1];
            EXPECT_EQ(wide ? client.W(category, index) : client.A(category, index), item ? Wrote(*item) : Failed());
            if (item)
                record.insert(record.end(), item->begin(), item->end());
            if (index == 1)
                record.resize((wide ? 2 : 1) * kNameField, 0xEE);
        }
        EXPECT_EQ(wide ? client.W(category, 0) : client.A(category, 0), Wrote(record));
    }

    ScopedSettings m_settings;
};

TEST_F(Contexts, EachTabletsTemplatesByItsSystemId)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    ExpectTemplate(client, kDigitizing + 3, ItemsOf(kLarge, false));
    ExpectTemplate(client, kSystem + 3, ItemsOf(kLarge, true));
    ExpectTemplate(client, kDigitizing + 7, ItemsOf(kSketch, false));
    ExpectTemplate(client, kSystem + 7, ItemsOf(kSketch, true, true), true);
    for (const unsigned category : {kDefContext, kDigitizing + 7, kSystem + 3}) {
        SCOPED_TRACE(category);
        EXPECT_EQ(client.NullA(category, 0), 172u);
        EXPECT_EQ(client.NullW(category, 0), 212u);
        EXPECT_EQ(client.NullA(category, 1), 40u);
        EXPECT_EQ(client.NullW(category, 1), 80u);
        for (unsigned index = 2; index <= 34; ++index)
            EXPECT_EQ(client.NullA(category, index), 4u) << index;
        EXPECT_EQ(client.NullA(category, 35), 0u);
    }
    EXPECT_EQ(client.A(kDigitizing + 3, 35), Failed());
}

// The two default categories are the first tablet's templates, reported as all tablets; their
// device item alone asks nothing.
TEST_F(Contexts, TheDefaultsForAllTabletsAreTheFirstTabletsTemplate)
{
    TabletSim sim(SetupOption(L"mixed-tablets.ini"));
    InfoClient client;
    Template all = kMixedA;
    all.device = kAllDevices;
    ExpectTemplate(client, kDefContext, ItemsOf(all, false));
    ExpectTemplate(client, kDefSysCtx, ItemsOf(all, true));
    ExpectTemplate(client, kDefContext, ItemsOf(all, false, true), true);
    ExpectTemplate(client, kDigitizing + 5, ItemsOf(kMixedA, false));

    const auto before = Wire(sim).size();
    EXPECT_EQ(client.A(kDefContext, 6), Wrote(Le32(kAllDevices)));
    EXPECT_EQ(Wire(sim).size(), before) << "CTX_DEVICE of all tablets";
    EXPECT_EQ(client.A(kDefSysCtx, 7), Wrote(Le32(150)));
    const std::vector<std::string> packetRate = {"cmd=Get keys=2/3/0,275/0/0 data=",
                                                 "cmd=Get keys=2/0/5,13/0/0,49/0/0 data="};
    EXPECT_EQ(Since(sim, before), packetRate);
}

// One request per handler family: the device through the tablet, the options from the platform
// record and the mapping options, the input origin y turned over with the tablet's y axis and the
// template's extent, the system output from the system rectangle.
TEST_F(Contexts, WhatEachKindOfItemAsks)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    const struct {
        unsigned category, index;
        std::vector<std::string> wire;
    } cases[] = {
        {kDigitizing + 7, 6, {"cmd=Get keys=2/0/7,275/0/0 data="}},
        {kDigitizing + 7, 2, {"cmd=Get keys=2/0/7,13/0/0,81/0/0 data=", "cmd=Get keys=2/0/7,13/0/0,133/0/0 data="}},
        {kDigitizing + 7, 14,
         {"cmd=Get keys=2/0/7,13/0/0,60/0/0 data=", "cmd=Get keys=2/0/7,12/0/0,92/0/0 data=",
          "cmd=Get keys=2/0/7,13/0/0,61/0/0 data="}},
        {kDigitizing + 7, 13, {"cmd=Get keys=2/0/7,13/0/0,60/0/0 data="}},
        {kSystem + 7, 20, {"cmd=Get keys=2/0/7,13/0/0,78/0/0 data="}},
        {kSystem + 7, 21, {"cmd=Get keys=2/0/7,13/0/0,62/0/0 data="}},
        {kDigitizing + 7, 23, {"cmd=Get keys=2/0/7,13/0/0,63/0/0 data="}},
        {kSystem + 7, 28, {"cmd=Get keys=2/0/7,13/0/0,135/0/0 data="}},
        {kSystem + 7, 3, {}},
    };
    client.A(kDigitizing + 7, 7);  // past the version gate of the process's first request
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const auto before = Wire(sim).size();
        EXPECT_NE(client.A(c.category, c.index).result, 0u);
        EXPECT_EQ(Since(sim, before), c.wire);
    }
}

// A field that cannot be read fails untouched with its trace line and takes no room in the
// record; a name that cannot be read is an empty one that keeps its field.
TEST_F(Contexts, FieldsThatCannotBeReadTakeNoRoom)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    ContextItems items = ItemsOf(kLarge, true);
    ASSERT_EQ(sim.Command("fault status 0x801 param=81"), "ok");
    items[1] = items[4] = std::nullopt;  // CTX_OPTIONS and CTX_MSGBASE: the platform record
    ExpectTemplate(client, kSystem + 3, items);
    ASSERT_EQ(sim.Command("fault clear"), "ok");
    ASSERT_EQ(sim.Command("fault status 0x801 param=79"), "ok");
    items = ItemsOf(kLarge, true);
    items[21] = items[22] = items[30] = items[31] = std::nullopt;  // the system extent, as output too
    ExpectTemplate(client, kSystem + 3, items);
    auto traces = client.TakeDebugStrings();
    for (const char* line : {"WTInfoCtxOptions - GetTempleteData failed (EParameterIDPlatformData)\r\n",
                             "WTInfoCtxMsgBase - GetTempleteData failed\r\n",
                             "WTInfoCtxSysExt - GetTempleteData failed\r\n",
                             "WTInfoCtxOutExt - WTInfoCtxSysExt failed\r\n"})
        EXPECT_TRUE(Contains(traces, line)) << line;

    ASSERT_EQ(sim.Command("fault clear"), "ok");
    ASSERT_EQ(sim.Command("fault status 0x801 param=29"), "ok");
    items = ItemsOf(kLarge, false);
    items[0] = EmptyName();
    ExpectTemplate(client, kDigitizing + 3, items);
    EXPECT_EQ(client.W(kDigitizing + 3, 1), Wrote(EmptyName(true)));
    EXPECT_EQ(client.W(kDigitizing + 3, 0).result, 212u);
}

// Values of another length than their field's are failures; the record never grows past 172.
TEST_F(Contexts, ValuesOfAnotherLengthAreFailures)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    const struct {
        const char* fault;
        std::vector<unsigned> failing;  // indices
    } cases[] = {
        {"fault size 4 param=49", {7}},  // the 16-bit packet rate
        {"fault size 2 param=130", {8}},  // the 32-bit packet items
        {"fault size 16 param=60", {13, 14, 15}},  // the input origin
        {"fault size 8 param=81", {2, 5}},  // the platform record
        {"fault size 2 param=135", {28}},  // the 8-bit system mode
        {"fault size 4 param=275", {6}},  // the tablet's 16-bit system ID
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(sim.Command(c.fault), "ok");
        ContextItems items = ItemsOf(kLarge, false);
        for (const unsigned index : c.failing)
            items[index - 1] = std::nullopt;
        ExpectTemplate(client, kDigitizing + 3, items);
        ASSERT_EQ(sim.Command("fault clear"), "ok");
    }
}

// A tablet the service does not have: every item that asks fails, the name is empty and keeps its
// field, and the record is the name and the status.
TEST_F(Contexts, ATabletThatIsNotThere)
{
    TabletSim sim(SetupOption(L"two-tablets.ini"));
    InfoClient client;
    ContextItems items(34);
    items[0] = EmptyName();
    items[2] = Le32(0);
    ExpectTemplate(client, kDigitizing + 9, items);
    EXPECT_TRUE(Contains(client.TakeDebugStrings(), "WTInfoCtxDevice - GetTabletData failed\r\n"));
}

}  // namespace
}  // namespace qor::test
