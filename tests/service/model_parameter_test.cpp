// Every parameter of the vocabulary against every kind of object of the built-in set-up: it
// answers a Get with exactly its size where it is addressed, and is refused everywhere else.
#include <algorithm>
#include <string>

#include "link/event_packet.h"
#include "service/service_status.h"
#include "tests/service/service_fixture.h"

namespace qor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the tables of this test: kAddresses gives the chain to an object, kAnswered and kWritable
// what to expect there. Tablet and TabletByPosition are kept apart because their chains differ,
// though they expect the same parameters. A new enumerator used in kAddresses needs a row in
// kAnswered as well; kWritable may leave it out.
enum class Where {
    System, Application, Root, Manager, Tablet, TabletByPosition, TabletMgr, Template, Transducer, Control, Context,
    ActiveContext
};

// The chain ends at the object itself; the tests append the parameter's key. The name goes into
// SCOPED_TRACE, so a failure inside the nested loops tells which object was asked.
struct Address {
    Where where;
    const char* name;
    std::vector<ChainKey> chain;  // the manager's and the context's handles are filled in by the test
};

const Address kAddresses[] = {
    {Where::System, "system", {{EObjectIDSystem}}},
    {Where::Application, "application", {{EObjectIDSystem}, {EObjectIDApplication}}},
    {Where::Root, "interface root", {{EObjectIDTAA}}},
    {Where::Manager, "manager", {{EObjectIDTAA}, {EObjectIDTAAIFManager}}},
    {Where::Tablet, "tablet by system ID", {{EObjectIDTablet, 0}}},
    {Where::TabletByPosition, "tablet by position", {{EObjectIDTablet, 0, kAddressByPosition}}},
    {Where::TabletMgr, "context manager", {{EObjectIDTablet, 0}, {EObjectIDTabletMgr}}},
    {Where::Template, "template", {{EObjectIDTablet, 0}, {EObjectIDTemplate}}},
    {Where::Transducer, "transducer", {{EObjectIDTablet, 0}, {EObjectIDTransducer, 1, kAddressBySlot}}},
    {Where::Control, "control", {{EObjectIDTablet, 0}, {EObjectIDTransducer, 1, kAddressBySlot}, {EObjectIDControl, 1}}},
    {Where::Context, "context", {{EObjectIDTablet, 0}, {EObjectIDTabletMgr}, {EObjectIDContext, 0, kAddressByHandle}}},
    {Where::ActiveContext, "active context", {{EObjectIDTAA}, {EObjectIDActiveContext, 0, kAddressByHandle}}},
};

// The key value completes the key of a parameter that takes one: the count on the system object is
// asked as EParameterIDCount with EObjectIDTablet. It stays 0 for the others.
struct Answered {
    std::int32_t parameter;
    std::uint32_t keyValue = 0;
};

// Both tests that walk the table swap this marker for GetCurrentProcessId() when they build the
// chain, so no row can use 0xFFFFFFFF as a real key value.
constexpr std::uint32_t kThisProcess = 0xFFFFFFFF;  // stands for the test's process id

// What a Get answers on each kind of object; the parameters each kind is addressed with.
const struct {
    // Each kind in kAddresses needs a row, since AnsweredAt reads the row it finds without
    // checking that there is one.
    Where where;
    // A parameter left out of this list is expected to be refused, so an addition to the
    // vocabulary that some object answers must be entered here too. The size test looks at the
    // first entry for a parameter; a second one with another key value would go unnoticed there.
    std::vector<Answered> parameters;
} kAnswered[] = {
    {Where::System, {{EParameterIDCount, EObjectIDTablet}, {EParameterIDLastTabletUsed}, {EParameterIDDriverVersion}}},
    {Where::Application, {{EParameterIDApplicationObject, kThisProcess}}},
    {Where::Root,
     {{EParameterIDName}, {EParameterIDSpecVersion}, {EParameterIDImplVersion}, {EParameterIDCapabilities},
      {EParameterIDUser, EParameterIDMaxItems}, {EParameterIDTAAIDForIndex, 1}, {EParameterIDSetSendWintabToMouse},
      {EParameterIDMouseDataOption}}},
    {Where::Manager, {{EParameterIDPlatformData}}},
    {Where::Tablet,
     {{EParameterIDName}, {EParameterIDCapabilities}, {EParameterIDPacketRate}, {EParameterIDSupportedPacketData},
      {EParameterIDSupportedPacketMode}, {EParameterIDCursorData}, {EParameterIDOrientation},
      {EParameterIDNormalPressure}, {EParameterIDTangentPressure}, {EParameterIDFirmwareOEMCode},
      {EParameterIDTabletStatus}, {EParameterIDLastTransducerUsed}, {EParameterIDTabletSystemID},
      {EParameterIDPnPID}}},
    {Where::TabletByPosition,
     {{EParameterIDName}, {EParameterIDCapabilities}, {EParameterIDPacketRate}, {EParameterIDSupportedPacketData},
      {EParameterIDSupportedPacketMode}, {EParameterIDCursorData}, {EParameterIDOrientation},
      {EParameterIDNormalPressure}, {EParameterIDTangentPressure}, {EParameterIDFirmwareOEMCode},
      {EParameterIDTabletStatus}, {EParameterIDLastTransducerUsed}, {EParameterIDTabletSystemID},
      {EParameterIDPnPID}}},
    {Where::TabletMgr,
     {{EParameterIDCount, EObjectIDContext}, {EParameterIDMaxItems, EObjectIDContext}, {EParameterIDDimensions},
      {EParameterIDContextHandling}}},
    {Where::Template,
     {{EParameterIDName}, {EParameterIDPacketRate}, {EParameterIDButtonMask1}, {EParameterIDButtonMask2},
      {EParameterIDInputOrigin}, {EParameterIDInputExtent}, {EParameterIDOutputOrigin}, {EParameterIDOutputExtent},
      {EParameterIDSensitivity}, {EParameterIDSystemSensitivity}, {EParameterIDSystemOrigin},
      {EParameterIDSystemExtent}, {EParameterIDPlatformData}, {EParameterIDMoveMask}, {EParameterIDPacketData},
      {EParameterIDPacketMode}, {EParameterIDMappingOptions}, {EParameterIDLocks}, {EParameterIDSystemMode}}},
    {Where::Transducer,
     {{EParameterIDName}, {EParameterIDCursorType}, {EParameterIDPhysicalID}, {EParameterIDSupportedPacketData},
      {EParameterIDButtonBits}, {EParameterIDButtons}, {EParameterIDNormalPressureButton},
      {EParameterIDTangentPressureButton}}},
    {Where::Control,
     {{EParameterIDName}, {EParameterIDFunction}, {EParameterIDLowerThreshold}, {EParameterIDUpperThreshold},
      {EParameterIDPressCurveWintab}}},
    // EParameterIDExtensionProperty takes the caller's record: a Get without one is refused.
    {Where::Context,
     {{EParameterIDName}, {EParameterIDPacketRate}, {EParameterIDStatus}, {EParameterIDButtonMask1},
      {EParameterIDButtonMask2}, {EParameterIDInputOrigin}, {EParameterIDInputExtent}, {EParameterIDOutputOrigin},
      {EParameterIDOutputExtent}, {EParameterIDSensitivity}, {EParameterIDSystemSensitivity},
      {EParameterIDSystemOrigin}, {EParameterIDSystemExtent}, {EParameterIDPlatformData}, {EParameterIDMoveMask},
      {EParameterIDPacketData}, {EParameterIDPacketMode}, {EParameterIDSystemContext}, {EParameterIDMappingOptions},
      {EParameterIDLocks}, {EParameterIDSystemMode}, {EParameterIDOrigin}, {EParameterIDContextHandle},
      {EParameterIDExtensionData}}},
    // EParameterIDMinMax is refused while the queue is empty; EParameterIDQueue takes a request record.
    {Where::ActiveContext, {{EParameterIDRange}}},
};

// Returns a reference into the static table, so callers may hold it for the whole test.
const std::vector<Answered>& AnsweredAt(Where where)
{
    return std::ranges::find(kAnswered, where, [](const auto& entry) { return entry.where; })->parameters;
}

// The size the library expects: the vocabulary's, with the short name of a template or context.
std::size_t ExpectedSize(Where where, std::int32_t parameter)
{
    // For example, EParameterIDName is expected with kContextNameSize on a template but with the
    // vocabulary's size on a tablet. FindParameter's result is dereferenced at once, so the
    // parameter must be in the vocabulary.
    const bool shortName = (where == Where::Template || where == Where::Context) && parameter == EParameterIDName;
    return shortName ? kContextNameSize : FindParameter(parameter)->size;
}

class ModelParameters : public ServiceTest {
protected:
    // The address with a live manager handle in it.
    std::vector<ChainKey> Chain(const Address& address)
    {
        // A copy, because the table is const and shared by the tests; callers then add a parameter
        // key to their own chain.
        std::vector<ChainKey> chain = address.chain;
        if (address.where == Where::Manager)
            chain.back().value = OpenManager();
        // One context serves both rows: it is reached through its tablet's context manager in the
        // first and directly below the interface root in the second.
        if (address.where == Where::Context || address.where == Where::ActiveContext)
            chain.back().value = OpenContext();
        return chain;
    }

    std::uint16_t OpenContext()
    {
        if (m_context == 0) {
            const Reply made = Ask(Client(), ECommand::Create,
                                   {{EObjectIDTablet, 0}, {EObjectIDTabletMgr}, {EParameterIDActiveContext}}, Bytes(8, 0));
            EXPECT_EQ(made.status, 0);
            m_context = made.data.size() == 8 ? static_cast<std::uint16_t>(made.data[0] | made.data[1] << 8) : 0;
        }
        return m_context;
    }

    std::uint16_t OpenManager()
    {
        if (m_manager == 0) {
            const Reply made = Ask(Client(), ECommand::Create, {{EObjectIDTAA}, {EParameterIDTAAIFManager}}, Bytes(16, 0));
            EXPECT_EQ(made.status, 0);
            // Here the handle sits at offset 4 of a 16-byte reply, not at its start as for a
            // context; the size check keeps the two reads within the data.
            m_manager = made.data.size() == 16 ? static_cast<std::uint16_t>(made.data[4] | made.data[5] << 8) : 0;
        }
        return m_manager;
    }

private:
    // 0 means not opened yet, for both handles.
    std::uint16_t m_manager = 0;
    std::uint16_t m_context = 0;
};

// Asks each address for each parameter in kParameters. The kAnswered row decides which of two
// results is right: status 0 with the exact size, or another status with no data.
TEST_F(ModelParameters, EachParameterAnswersItsExactSizeWhereItIsAddressedAndIsRefusedElsewhere)
{
    for (const Address& address : kAddresses) {
        const std::vector<Answered>& answered = AnsweredAt(address.where);
        for (const ParameterInfo& parameter : kParameters) {
            SCOPED_TRACE(std::string(address.name) + ", " + std::string(parameter.name));
            const auto found = std::ranges::find(answered, static_cast<std::int32_t>(parameter.id), &Answered::parameter);
            // Built anew for each parameter, because the parameter's key is appended below. The
            // handles come from the fixture, so a handle already open is used again.
            std::vector<ChainKey> chain = Chain(address);
            // A parameter that the object is not expected to answer is asked with key value 0.
            const std::uint32_t keyValue = found != answered.end() ? found->keyValue : 0;
            chain.push_back({parameter.id, keyValue == kThisProcess ? GetCurrentProcessId() : keyValue});

            const Reply reply = Ask(Client(), ECommand::Get, chain);
            // A refusal is still an answered request and shows in the status. Another outcome ends
            // the test here, before the checks that judge the reply.
            ASSERT_EQ(reply.outcome, Outcome::Answered);
            if (found != answered.end()) {
                EXPECT_EQ(reply.status, 0);
                EXPECT_EQ(reply.data.size(), ExpectedSize(address.where, parameter.id));
            } else {
                EXPECT_NE(reply.status, 0);
                EXPECT_TRUE(reply.data.empty());
            }
        }
    }
}

// The values a client may change: Set of the value held is confirmed on these, refused elsewhere.
const struct {
    // Kinds without a row, such as the template or the transducer, are expected to refuse each
    // Set; IsWritable then answers false.
    Where where;
    // Must be a subset of the kind's kAnswered list, since the Set test walks that list and never
    // tries a parameter missing from it. On a context, EParameterIDSystemContext and
    // EParameterIDContextHandle are answered but not writable.
    std::vector<std::int32_t> parameters;
} kWritable[] = {
    {Where::Root, {EParameterIDSetSendWintabToMouse, EParameterIDMouseDataOption}},
    {Where::Tablet, {EParameterIDFirmwareOEMCode, EParameterIDTabletStatus}},
    {Where::TabletByPosition, {EParameterIDFirmwareOEMCode, EParameterIDTabletStatus}},
    {Where::TabletMgr, {EParameterIDContextHandling}},
    {Where::Control,
     {EParameterIDFunction, EParameterIDLowerThreshold, EParameterIDUpperThreshold, EParameterIDPressCurveWintab}},
    {Where::Context,
     {EParameterIDName, EParameterIDPacketRate, EParameterIDStatus, EParameterIDButtonMask1, EParameterIDButtonMask2,
      EParameterIDInputOrigin, EParameterIDInputExtent, EParameterIDOutputOrigin, EParameterIDOutputExtent,
      EParameterIDSensitivity, EParameterIDSystemSensitivity, EParameterIDSystemOrigin, EParameterIDSystemExtent,
      EParameterIDPlatformData, EParameterIDMoveMask, EParameterIDPacketData, EParameterIDPacketMode,
      EParameterIDMappingOptions, EParameterIDLocks, EParameterIDSystemMode, EParameterIDOrigin,
      EParameterIDExtensionData}},
    {Where::ActiveContext, {EParameterIDRange}},
};

bool IsWritable(Where where, std::int32_t parameter)
{
    for (const auto& entry : kWritable) {
        if (entry.where == where && std::ranges::find(entry.parameters, parameter) != entry.parameters.end())
            return true;
    }
    return false;
}

// Writes back the bytes a Get has just returned, so a confirmed Set leaves the set-up as it was
// for the parameters that follow.
TEST_F(ModelParameters, ASetOfTheValueHeldIsConfirmedWhereItIsWritableAndRefusedElsewhere)
{
    for (const Address& address : kAddresses) {
        for (const Answered& answered : AnsweredAt(address.where)) {
            SCOPED_TRACE(std::string(address.name) + ", " + std::string(FindParameter(answered.parameter)->name));
            std::vector<ChainKey> chain = Chain(address);
            chain.push_back({answered.parameter, answered.keyValue == kThisProcess ? GetCurrentProcessId() : answered.keyValue});
            const Bytes held = Ask(Client(), ECommand::Get, chain).data;
            const Reply set = Ask(Client(), ECommand::Set, chain, held);
            if (IsWritable(address.where, answered.parameter)) {
                EXPECT_EQ(set.status, 0);
                // A confirmed Set answers with the value itself, not with an empty reply.
                EXPECT_EQ(set.data, held);
                // The size has to match exactly: one byte more than the held value must be
                // refused, not cut off.
                Bytes longer = held;
                longer.push_back(0);
                EXPECT_NE(Ask(Client(), ECommand::Set, chain, longer).status, 0) << "another size";
            } else {
                EXPECT_NE(set.status, 0);
                EXPECT_TRUE(set.data.empty());
            }
            // Runs after both branches: neither a refused Set nor the one with the extra byte may
            // have changed the value.
            EXPECT_EQ(Ask(Client(), ECommand::Get, chain).data, held);
        }
    }
}

TEST_F(ModelParameters, KeyedParametersRefuseAKeyValueThatNamesNothing)
{
    const struct {
        const char* name;
        std::vector<ChainKey> chain;
    } cases[] = {
        {"tablet count of another kind", {{EObjectIDSystem}, {EParameterIDCount, EObjectIDContext}}},
        {"context count of another kind", {{EObjectIDTablet, 0}, {EObjectIDTabletMgr}, {EParameterIDCount, EObjectIDTablet}}},
        {"context limit of another kind", {{EObjectIDTablet, 0}, {EObjectIDTabletMgr}, {EParameterIDMaxItems, 2}}},
        {"manager number of another parameter", {{EObjectIDTAA}, {EParameterIDUser, EParameterIDName}}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const Reply reply = Ask(Client(), ECommand::Get, entry.chain);
        EXPECT_NE(reply.status, 0);
        EXPECT_TRUE(reply.data.empty());
    }
}

}  // namespace
}  // namespace qor::test
