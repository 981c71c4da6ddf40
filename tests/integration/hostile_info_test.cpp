// tablet-sim's hostile answers, switched on over its command channel, against WTInfo through the
// DLL in an application process: an answer the library cannot take apart fails the item as a
// refusal does, odd data stays inside the output, and what only a queue read looks at changes
// nothing.
#include <gtest/gtest.h>

#include "include/wintab.h"
#include "tests/integration/info_processes.h"

namespace qor::test {
namespace {

enum class Effect { Failure, OddData, Ignored };

struct HostileSwitch {
    const char* command;
    Effect effect;
};

const HostileSwitch kSwitches[] = {
    {"fault corrupt", Effect::Failure},
    {"fault blob-size 0xFFFFFFFF", Effect::Failure},
    {"fault blob-offset 0x10000", Effect::Failure},
    {"fault descriptors 0xFFFFFFFF", Effect::Failure},
    {"fault keys 11", Effect::Failure},
    {"fault short 1", Effect::OddData},
    {"fault long 4096", Effect::OddData},
    {"fault garbage", Effect::OddData},
    {"fault image-size 0xFFFFFFFF", Effect::Ignored},
    {"fault extra-packets 3", Effect::Ignored},
};

struct Item {
    unsigned category;
    unsigned index;
};

// Whole records that read strings, axes and plain values, and a cursor's button names.
constexpr unsigned kPen = WTI_CURSORS + 7;  // the built-in tablet's pen tip
const Item kItems[] = {{WTI_INTERFACE, 0}, {WTI_DEVICES + 1, 0}, {kPen, CSR_BTNNAMES}, {WTI_DSCTXS + 1, 0}};

TEST(HostileInfo, SwitchesOverTheCommandChannelFailOrBoundEveryItem)
{
    TabletSim sim;
    InfoClient client;
    for (const Item& item : kItems) {
        for (const bool wide : {false, true}) {
            SCOPED_TRACE(std::to_string(item.category) + "/" + std::to_string(item.index) + (wide ? " W" : " A"));
            const auto call = [&] { return wide ? client.W(item.category, item.index) : client.A(item.category, item.index); };
            const auto size = [&] { return wide ? client.NullW(item.category, item.index) : client.NullA(item.category, item.index); };
            // Clean first: the process's first request asks the service's version.
            const InfoAnswer clean = call();
            ASSERT_NE(clean.result, 0u);
            ASSERT_EQ(sim.Command("fault status 0x801"), "ok");
            const InfoAnswer refused = call();
            ASSERT_EQ(sim.Command("fault clear"), "ok");
            for (const HostileSwitch& hostile : kSwitches) {
                SCOPED_TRACE(hostile.command);
                ASSERT_EQ(sim.Command(hostile.command), "ok");
                const unsigned told = size();
                const InfoAnswer answer = call();
                ASSERT_EQ(sim.Command("fault clear"), "ok");
                EXPECT_FALSE(answer.overrun);
                EXPECT_LE(answer.result, told);
                if (hostile.effect == Effect::Failure)
                    EXPECT_EQ(answer, refused);
                if (hostile.effect == Effect::Ignored)
                    EXPECT_EQ(answer, clean);
            }
        }
    }
}

}  // namespace
}  // namespace qor::test
