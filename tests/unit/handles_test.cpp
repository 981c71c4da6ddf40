// Context handles are judged by their bits alone; manager handles by the service.
#include <windows.h>

#include "access/handles.h"
#include "link/event_packet.h"
#include "link/request_path.h"
#include "tests/unit/library_service.h"

namespace qor::test {
namespace {

static_assert(MakeHCtx(3, 0) == 0x2001);
static_assert(MakeHCtx(-1, 4) == 0x0005);
static_assert(GetHCtxContextIndex(0xC01) == 1024 && GetHCtxContextIndex(0xC02) == 1025);
static_assert(GetHCtxTabletIndex(0x0001) == -1 && GetHCtxTabletIndex(0x8801) == 16);

HCTX Handle(std::uint32_t value) { return reinterpret_cast<HCTX>(static_cast<std::uintptr_t>(value)); }
HMGR Manager(std::uint32_t value) { return reinterpret_cast<HMGR>(static_cast<std::uintptr_t>(value)); }

// A manager as WTMgrOpen makes one: its handle comes back at offset 4 of the creation record.
std::uint32_t CreateManager()
{
    std::uint8_t record[16] = {};
    CEventPacket packet(sizeof record, record);
    packet.AddKey(EObjectIDTAA, 0, 0).AddKey(EParameterIDTAAIFManager, 0, 0);
    packet.Command = ECommand::Create;
    packet.SetData(sizeof record, record);
    if (SimpleTAAEventCall(packet) != sizeof record)
        return 0;
    return static_cast<std::uint32_t>(record[4] | record[5] << 8);
}

class Handles : public LibraryServiceTest {};

TEST_F(Handles, ContextHandlesAreValidByTheirFieldsWithoutAsking)
{
    const struct {
        std::uint32_t handle;
        BOOL valid;
        const char* trace;
    } cases[] = {
        {0x0000, FALSE, "IsValidHCtx - Null hCtx_I\r\n"},
        {0x0C01, TRUE, nullptr},   // default system context, tablet field 1
        {0x0402, TRUE, nullptr},   // default digitizing context on all tablets
        {0xFC00, TRUE, nullptr},   // the default flag is not looked past
        {0x0800, FALSE, "IsValidHCtx - bad nContextIndex (-1)\r\n"},
        {0x10000, FALSE, "IsValidHCtx - bad nContextIndex (-1)\r\n"},  // only the low 16 bits count
        {0x0001, TRUE, nullptr},   // context 0 on all tablets
        {0x8801, TRUE, nullptr},   // tablet field 17: system ID 16
        {0x9001, FALSE, "IsValidHCtx - bad nTabletIndex (17)\r\n"},
        {0xF801, FALSE, "IsValidHCtx - bad nTabletIndex (30)\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        EXPECT_EQ(IsValidHCtx(Handle(c.handle)), c.valid);
        const auto lines = TakeTraceLines();
        EXPECT_EQ(lines, c.trace ? std::vector<std::string>{c.trace} : std::vector<std::string>{});
    }
    EXPECT_TRUE(Requests().empty());
}

TEST_F(Handles, AManagerHandleIsValidWhenTheServiceKnowsIt)
{
    EXPECT_FALSE(IsValidMgrHandle(nullptr));
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"IsValidMgrHandle - NULL hMgr_I\r\n"});
    EXPECT_TRUE(Requests().empty());

    EXPECT_FALSE(IsValidMgrHandle(Manager(0x77)));
    const std::vector<std::string> unknown = {"SimpleTAAEventCall - ActualTAAEventCall failed (81)\r\n",
                                              "SimpleTAAEventCall failed (EParameterIDPlatformData,Get)\r\n"};
    EXPECT_EQ(TakeTraceLines(), unknown);

    const std::uint32_t manager = CreateManager();
    ASSERT_NE(manager, 0u);
    EXPECT_TRUE(IsValidMgrHandle(Manager(manager)));
}

TEST_F(Handles, ADefaultContextIsNotChangedButTheCallerIsToldItWas)
{
    EXPECT_TRUE(SetDefaultContext());
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"SetDefaultContext - Not Allowed\r\n"});
}

}  // namespace
}  // namespace qor::test
