// Tests reading and changing model values while the service runs: the same model answers as a
// client's requests, and a change is what the next client request sees.
#include "service/service_status.h"
#include "tests/service/service_fixture.h"

namespace qor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using service::Key;
using service::KeyChain;

// These service keys start with the addressing mode, then the ID and the value; the ChainKey of
// the client helpers starts with the ID and ends with the mode.
const KeyChain kTabletStatus = {{kAddressByValue, EObjectIDTablet, 0, {}}, {kAddressByValue, EParameterIDTabletStatus, 0, {}}};
const KeyChain kPacketRate = {{kAddressByValue, EObjectIDTablet, 0, {}}, {kAddressByValue, EParameterIDPacketRate, 0, {}}};
const KeyChain kNoTablet = {{kAddressByValue, EObjectIDTablet, 9, {}}, {kAddressByValue, EParameterIDTabletStatus, 0, {}}};

// The rows run in order on one service, so the 0 written by the first row is still the tablet's
// status when the row with the wrong size is tried.
TEST_F(ServiceTest, SetValueIsSeenByTheNextRequestAndRefusedWhereASetIs)
{
    const struct {
        const char* name;
        KeyChain chain;
        Bytes data;
        std::uint16_t status;
    } cases[] = {
        {"writable value", kTabletStatus, {0}, kStatusSuccess},
        {"read-only value", kPacketRate, {100, 0}, service::kStatusUnsupportedCommand},
        {"other size", kTabletStatus, {0, 0}, service::kStatusUnsupportedCommand},
        {"no such object", kNoTablet, {0}, service::kStatusUnknownParameter},
        {"empty chain", {}, {0}, service::kStatusUnknownParameter},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const Bytes before = Service().GetValue(entry.chain).data;
        EXPECT_EQ(Service().SetValue(entry.chain, entry.data).status, entry.status);
        // A refused write must leave the value as it was read just before. For a chain that names
        // nothing, both reads have to give the same data.
        const Bytes expected = entry.status == kStatusSuccess ? entry.data : before;
        EXPECT_EQ(Service().GetValue(entry.chain).data, expected);
    }
    EXPECT_EQ(Ask(Client(), ECommand::Get, {{EObjectIDTablet, 0}, {EParameterIDTabletStatus}}).data, Bytes{0});
    // Still 200 and not the 100 the refused row tried to write: the low byte comes first.
    EXPECT_EQ(Service().GetValue(kPacketRate).data, (Bytes{200, 0}));
    EXPECT_EQ(Service().Log().Records().size(), 1u) << "only the client's request went over the wire";
}

}  // namespace
}  // namespace qor::test
