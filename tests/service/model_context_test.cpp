// Contexts on a tablet's manager: creation with per-tablet handles, renumbering, overlap order,
// destruction, and the context values that are more than stored bytes.
#include "link/event_packet.h"
#include "service/service_status.h"
#include "tests/service/service_fixture.h"
#include "tests/support/child_process.h"

namespace qor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The start of the chains that reach tablet 0's manager; the two helpers below add the last keys.
const std::vector<ChainKey> kManager = {{EObjectIDTablet, 0}, {EObjectIDTabletMgr}};

// The meaning of the value depends on the parameter: an object ID for a count, a context number or
// handle, or 0xFFFFFFFF for a context on all tablets.
std::vector<ChainKey> ManagerParameter(std::int32_t parameter, std::uint32_t value = 0, std::int32_t mode = kAddressByValue)
{
    std::vector<ChainKey> chain = kManager;
    chain.push_back({parameter, value, mode});
    return chain;
}

// By handle, the number is the context's handle. By value, it is the place in the overlap order,
// where 0 is the top.
std::vector<ChainKey> OnContext(std::uint32_t handle, std::int32_t parameter, std::int32_t mode = kAddressByHandle)
{
    std::vector<ChainKey> chain = kManager;
    chain.push_back({EObjectIDContext, handle, mode});
    chain.push_back({parameter});
    return chain;
}

// Application object 0x11, process id 0x22.
const Bytes kCreationRecord = {0x11, 0, 0, 0, 0x22, 0, 0, 0};

class Contexts : public ServiceTest {
protected:
    std::uint16_t Open(std::uint32_t keyValue = 0)
    {
        const Reply made = Ask(Client(), ECommand::Create, ManagerParameter(EParameterIDActiveContext, keyValue), kCreationRecord);
        EXPECT_EQ(made.status, 0);
        // The handle is the low two bytes of the eight-byte answer, low byte first. Any other size
        // gives 0, which is no handle the tests expect.
        return made.data.size() == 8 ? static_cast<std::uint16_t>(made.data[0] | made.data[1] << 8) : 0;
    }
    Reply Get(const std::vector<ChainKey>& chain) { return Ask(Client(), ECommand::Get, chain); }
    std::uint16_t Count()
    {
        const Bytes count = Get(ManagerParameter(EParameterIDCount, EObjectIDContext)).data;
        // 0xFFFF stands for an answer of the wrong size, so it can't be mistaken for an empty
        // manager.
        return count.size() == 2 ? static_cast<std::uint16_t>(count[0] | count[1] << 8) : 0xFFFF;
    }
};

// A handle holds the system ID plus 1 above its low eleven bits and the context number plus 1 in
// its low part: tablet 0 and context 0 give 1 << 11 | 1 = 0x0801, and the next context 0x0802. A
// tablet field of 0, as in 0x0001, means all tablets and still finds the context.
TEST_F(Contexts, CreationAnswersPerTabletHandlesWithTheLowestFreeNumbers)
{
    const Reply made = Ask(Client(), ECommand::Create, ManagerParameter(EParameterIDActiveContext), kCreationRecord);
    ASSERT_EQ(made.status, 0);
    EXPECT_EQ(made.data, (Bytes{0x01, 0x08, 0, 0, 0x22, 0, 0, 0})) << "tablet field 1 (system ID 0), context field 1";
    EXPECT_EQ(Open(0xFFFFFFFF), 0x0802) << "a copy of a context on all tablets";
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Get(OnContext(0x0802, EParameterIDContextHandle)).data, Le16(0x0802));
    EXPECT_EQ(Get(OnContext(0, EParameterIDContextHandle, kAddressByValue)).data, Le16(0x0802)) << "the newest is on top";
    EXPECT_EQ(Get(OnContext(0x0001, EParameterIDContextHandle)).data, Le16(0x0801)) << "an all-tablets handle";
    EXPECT_EQ(Get(OnContext(0x0001, EParameterIDStatus)).data, Le16(1)) << "disabled until enabled";

    // Frees the lower number while 0x0802 stays open, so the next creation shows whether the gap
    // is filled or the count just goes on to 0x0803.
    EXPECT_EQ(Ask(Client(), ECommand::Destroy, ManagerParameter(EParameterIDActiveContext, 0x0801, kAddressByHandle)).status, 0);
    EXPECT_EQ(Open(), 0x0801) << "a freed number is taken again";
}

TEST_F(Contexts, CreationRefusesABadRequest)
{
    const struct {
        const char* name;
        std::uint32_t keyValue;
        Bytes data;
    } cases[] = {
        {"no creation record", 0, {}},
        {"a short record", 0, Bytes(4, 0)},
        {"neither one tablet nor all", 5, kCreationRecord},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const Reply reply = Ask(Client(), ECommand::Create, ManagerParameter(EParameterIDActiveContext, entry.keyValue), entry.data);
        EXPECT_NE(reply.status, 0);
        EXPECT_TRUE(reply.data.empty());
    }
    // None of the refused requests may leave a half-made context behind.
    EXPECT_EQ(Count(), 0);
}

TEST_F(Contexts, RenumberingTakesAFreeNumberOnly)
{
    Open();
    Open();
    // Works with context numbers, not handles: the key's value is the present number and the data
    // the new one. The two contexts opened above have numbers 0 and 1.
    const auto renumber = [&](std::uint32_t from, std::uint16_t to) {
        return Ask(Client(), ECommand::Set, ManagerParameter(EParameterIDActiveContext, from), Le16(to));
    };
    EXPECT_NE(renumber(1, 0).status, 0) << "number 0 is taken";
    EXPECT_NE(renumber(7, 3).status, 0) << "no context has number 7";
    EXPECT_NE(renumber(1, 1023).status, 0) << "past the handle's context field";
    const Reply moved = renumber(1, 5);
    EXPECT_EQ(moved.status, 0);
    EXPECT_EQ(moved.data, Le16(5));
    // Number 5 is context field 6, so the handle changes from 0x0802 to 0x0806. Whoever holds the
    // old handle has to take the new one.
    EXPECT_EQ(Get(OnContext(0x0806, EParameterIDContextHandle)).data, Le16(0x0806));
    EXPECT_NE(Get(OnContext(0x0802, EParameterIDContextHandle)).status, 0) << "the old handle names nothing now";
    EXPECT_EQ(renumber(5, 5).status, 0) << "its own number";
}

// The order matters: both refused attempts come first and must leave the context alive, or the
// proper destroy after them would fail. Doing it a second time is refused, as the handle names
// nothing by then.
TEST_F(Contexts, DestroyNeedsTheHandleOfALiveContext)
{
    const std::uint16_t handle = Open();
    EXPECT_NE(Ask(Client(), ECommand::Destroy, ManagerParameter(EParameterIDActiveContext, handle)).status, 0)
        << "by value is not by handle";
    EXPECT_NE(Ask(Client(), ECommand::Destroy, ManagerParameter(EParameterIDActiveContext, 0x2001, kAddressByHandle)).status, 0)
        << "another tablet's handle";
    EXPECT_EQ(Ask(Client(), ECommand::Destroy, ManagerParameter(EParameterIDActiveContext, handle, kAddressByHandle)).status, 0);
    EXPECT_NE(Ask(Client(), ECommand::Destroy, ManagerParameter(EParameterIDActiveContext, handle, kAddressByHandle)).status, 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_NE(Get(OnContext(handle, EParameterIDName)).status, 0);
}

TEST_F(Contexts, OverlapMovesAContextToTheTopOrTheBottom)
{
    const std::uint16_t first = Open();
    const std::uint16_t second = Open();
    // Answers 4 for the context on top and 0 for one below it.
    const auto onTop = [&](std::uint16_t handle) { return Get(ManagerParameter(EParameterIDStatusSubordinate, handle)).data; };
    // The data says where the context goes: 1 to the top, 0 to the bottom.
    const auto overlap = [&](std::uint16_t handle, std::uint16_t toTop) {
        return Ask(Client(), ECommand::Set, ManagerParameter(EParameterIDStatusSubordinate, handle, kAddressByHandle), Le16(toTop)).status;
    };
    // The newest context starts on top, so the second one is above the first until the first is
    // moved.
    EXPECT_EQ(onTop(second), Le16(4));
    EXPECT_EQ(onTop(first), Le16(0));
    EXPECT_EQ(overlap(first, 1), 0);
    EXPECT_EQ(onTop(first), Le16(4));
    EXPECT_EQ(Get(OnContext(0, EParameterIDContextHandle, kAddressByValue)).data, Le16(first));
    EXPECT_EQ(overlap(first, 0), 0);
    EXPECT_EQ(onTop(second), Le16(4));
    EXPECT_EQ(Get(OnContext(1, EParameterIDContextHandle, kAddressByValue)).data, Le16(first)) << "at the bottom";
    EXPECT_NE(overlap(0x0805, 1), 0) << "no such context";
}

TEST_F(Contexts, ValuesAreTheTemplatesUntilSetAndEachContextKeepsItsOwn)
{
    const std::uint16_t first = Open();
    const std::uint16_t second = Open();
    const std::vector<ChainKey> extent = {{EObjectIDTablet, 0}, {EObjectIDTemplate}, {EParameterIDInputExtent}};
    // Nothing has been set on this context yet, so its input extent has to match the one in the
    // tablet's template.
    EXPECT_EQ(Get(OnContext(first, EParameterIDInputExtent)).data, Get(extent).data);

    Bytes name(40, 0);
    name[0] = 'A';
    // A successful set answers with the value now in force, here the same 40 bytes.
    EXPECT_EQ(Ask(Client(), ECommand::Set, OnContext(first, EParameterIDName), name).data, name);
    EXPECT_EQ(Get(OnContext(first, EParameterIDName)).data, name);
    EXPECT_EQ(Get(OnContext(second, EParameterIDName)).data, Bytes(40, 0));

    EXPECT_EQ(Get(OnContext(first, EParameterIDSystemContext)).data, Bytes{0});
    // 0x0011 has bit 0x0001, CXO_SYSTEM, set. The system-context value is worked out from these
    // options, so it changes from 0 to 1 without being written itself.
    ASSERT_EQ(Ask(Client(), ECommand::Set, OnContext(first, EParameterIDMappingOptions), Le16(0x0011)).status, 0);
    EXPECT_EQ(Get(OnContext(first, EParameterIDSystemContext)).data, Bytes{1}) << "CXO_SYSTEM in the mapping options";
    EXPECT_NE(Ask(Client(), ECommand::Set, OnContext(first, EParameterIDContextHandle), Le16(1)).status, 0);
}

// A control-property record: byte 1 the tablet, offset 8 the length of the data that follows
// the 15 header bytes.
Bytes PropertyRecord(std::uint8_t fill, std::uint32_t length)
{
    // Fills the whole record first and then writes the length over bytes 8 to 11, low byte first.
    // With length 4 the record is 19 bytes long and holds 04 00 00 00 there, so fill shows in the
    // other bytes.
    Bytes record(15 + length, fill);
    for (int i = 0; i < 4; ++i)
        record[8 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return record;
}

TEST_F(Contexts, ExtensionPropertiesAreKeptByTag)
{
    const std::uint16_t handle = Open();
    const auto property = [&](ECommand command, std::uint32_t tag, const Bytes& record) {
        std::vector<ChainKey> chain = OnContext(handle, EParameterIDExtensionProperty);
        // The tag travels as the value of the chain's last key, so one parameter holds a separate
        // record for each tag.
        chain.back().value = tag;
        return Ask(Client(), command, chain, record);
    };
    // A get also sends a record, and for a tag with nothing kept that record comes back unchanged.
    EXPECT_EQ(property(ECommand::Get, 6, PropertyRecord(0, 4)).data, PropertyRecord(0, 4)) << "nothing kept yet";
    EXPECT_EQ(property(ECommand::Set, 6, PropertyRecord(0x5A, 4)).status, 0);
    EXPECT_EQ(property(ECommand::Get, 6, PropertyRecord(0, 4)).data, PropertyRecord(0x5A, 4));
    EXPECT_EQ(property(ECommand::Get, 7, PropertyRecord(0, 4)).data, PropertyRecord(0, 4)) << "another tag";
    Bytes lying = PropertyRecord(0, 4);
    // Claims 200 bytes after the header, 215 in all, in a record of 19. Accepting it would mean
    // reading past the end.
    lying[8] = 200;
    EXPECT_NE(property(ECommand::Set, 6, lying).status, 0) << "a length past the record";
    EXPECT_NE(property(ECommand::Get, 6, Bytes(10, 0)).status, 0) << "shorter than a record";

    const Bytes mask(16, 0x0F);
    // The mask is written with Set but read back with Query.
    EXPECT_EQ(Ask(Client(), ECommand::Set, OnContext(handle, EParameterIDExtensionData), mask).status, 0);
    EXPECT_EQ(Ask(Client(), ECommand::Query, OnContext(handle, EParameterIDExtensionData)).data, mask);
}

// Reaches a context without naming a tablet, so the handle alone has to identify it.
std::vector<ChainKey> OnActive(std::uint32_t handle, std::int32_t parameter)
{
    return {{EObjectIDTAA}, {EObjectIDActiveContext, handle, kAddressByHandle}, {parameter}};
}

TEST_F(Contexts, AnActiveContextIsFoundByTheHandleTheApplicationHolds)
{
    // The handle is 0x0801, and the mask 0x7FF takes its tablet field away and leaves 0x0001. What
    // is written through one form is read back through the other, so both must lead to the same
    // context.
    const std::uint16_t handle = Open(0xFFFFFFFF);
    EXPECT_EQ(Get(OnActive(handle, EParameterIDRange)).data, Le16(8));
    EXPECT_EQ(Ask(Client(), ECommand::Set, OnActive(handle & 0x7FF, EParameterIDRange), Le16(64)).data, Le16(64))
        << "the all-tablets handle";
    EXPECT_EQ(Get(OnActive(handle, EParameterIDRange)).data, Le16(64));
    // Sizes 0 and 1025 lie outside what is accepted, and the 64 set above has to survive neither
    // being taken.
    for (const std::uint16_t size : {0, 1025}) {
        SCOPED_TRACE(size);
        EXPECT_NE(Ask(Client(), ECommand::Set, OnActive(handle, EParameterIDRange), Le16(size)).status, 0);
    }
    const Reply bounds = Get(OnActive(handle, EParameterIDMinMax));
    // With no packets waiting there are no bounds to give, and the status says so instead of the
    // data holding zeros.
    EXPECT_EQ(bounds.status, kStatusQueueEmpty);
    EXPECT_TRUE(bounds.data.empty());
    EXPECT_EQ(Get(OnActive(0x0805, EParameterIDRange)).status, service::kStatusUnknownParameter);
    EXPECT_EQ(Get({{EObjectIDTAA}, {EObjectIDActiveContext, handle}, {EParameterIDRange}}).status,
              service::kStatusUnknownParameter) << "by value is not by handle";
}

// Ownership follows the process and not its channel. The test's own context stays open throughout,
// to show that only the contexts of the ended process are removed.
TEST_F(Contexts, WhatAClientProcessMadeGoesWhenTheProcessEnds)
{
    const std::uint16_t mine = Open();
    const std::vector<ChainKey> managers = {{EObjectIDTAA}, {EParameterIDUser, EParameterIDCount}};
    ChildProcess child(ProbeClient(), false);
    // The probe's two opening lines have to be read first, or Command would take one of them for
    // the answer to "open".
    ASSERT_EQ(child.ReadLine(), "block-pid " + std::to_string(child.Id()));
    ASSERT_EQ(child.ReadLine(), "version 7.5.1");
    ASSERT_EQ(child.Command("open"), "made 0 0");
    EXPECT_EQ(Count(), 2);
    // The child's manager is the one counted; the context this test opened itself adds none.
    EXPECT_EQ(Get(managers).data, Le16(1));

    // A channel that ends while its process lives keeps everything: the library makes a new one.
    ASSERT_TRUE(Service().CloseChannel(child.Id()));
    EXPECT_EQ(Count(), 2);
    ChildProcess second(ProbeClient(), false);
    ASSERT_EQ(second.ReadLine(), "block-pid " + std::to_string(second.Id()));
    ASSERT_EQ(second.ReadLine(), "version 7.5.1");
    ASSERT_EQ(second.Command("open"), "made 0 0");
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Get(managers).data, Le16(2));
    second.Send("vanish");
    EXPECT_EQ(second.WaitForExit(), 0u);
    // The service may notice the end of a process a little after the process is gone, so the count
    // is polled rather than read once.
    EXPECT_TRUE(WaitUntil([&] { return Count() == 2; }));
    EXPECT_EQ(Get(managers).data, Le16(1));
    EXPECT_EQ(Get(OnContext(mine, EParameterIDContextHandle)).data, Le16(mine));

    // The first one, without a channel now, ends too.
    child.Send("vanish");
    EXPECT_EQ(child.WaitForExit(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return Count() == 1; }));
    EXPECT_EQ(Get(managers).data, Le16(0));
    EXPECT_EQ(Get(OnContext(mine, EParameterIDContextHandle)).data, Le16(mine));
}

}  // namespace
}  // namespace qor::test
