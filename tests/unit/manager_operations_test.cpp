// The manager operations against the service core: the creation record and the close, the
// refusals of a stale or null manager, the enumeration over every tablet (and where it stops),
// the default-context handles without a request of their own, and the context handling switch.
#include <windows.h>

#include <optional>
#include <span>

#include "access/service_data.h"
#include "include/wintab.h"
#include "link/image_bytes.h"
#include "ops/operations.h"
#include "ops/vendor_operations.h"
#include "tests/unit/context_fixture.h"

namespace qor::test {
namespace {

using service::Answer;
using service::Fault;
using service::Request;

// Made once and shared by the tests here as the owner of their managers and contexts. The creation
// record and the owner lookup are compared with this same handle, so it must not change between
// calls.
HWND Window()
{
    static const HWND window = CreateWindowA("STATIC", "manager", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return window;
}

// Handles travel as 32 bits. The cast goes through uintptr_t because a 64-bit pointer can't be
// reinterpreted directly as a narrower integer.
std::uint32_t Value(const void* handle) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)); }

// Gives the low byte first, as the wire does: 0x7FF0 becomes the bytes F0, 7F, 00, 00.
std::string Le32Hex(std::uint32_t value)
{
    return Hex({static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
}

// What the callback saw, and after how many contexts it answers FALSE (0: never).
struct Enumeration {
    std::vector<std::uint32_t> seen;
    std::size_t stopAfter = 0;
};

// The context is recorded before the count is compared, so the one that stops the walk is in the
// list too. With stopAfter 1 the first call already answers FALSE; with 0 the comparison can't
// match, since the list holds at least one entry by then.
BOOL WINAPI Collect(HCTX hCtx, LPARAM lParam)
{
    auto& enumeration = *reinterpret_cast<Enumeration*>(lParam);
    enumeration.seen.push_back(Value(hCtx));
    return enumeration.seen.size() != enumeration.stopAfter;
}

// The record's address travels as the LPARAM and comes back to Collect unchanged, so the callback
// needs no global state.
BOOL Enumerate(HMGR manager, Enumeration& enumeration)
{
    return _WTMgrContextEnumCommon(manager, Collect, reinterpret_cast<LPARAM>(&enumeration));
}

// Recognises the one request that asks a tablet's manager for its number of contexts. The
// parameter alone is not enough, so the chain's shape is checked too, and its length comes first
// so that chain[1] is there to be read.
bool IsContextCount(const Request& request)
{
    return request.Parameter() == EParameterIDCount && request.chain.size() == 3 &&
           request.chain[1].identifier == EObjectIDTabletMgr;
}

class Managers : public LibraryServiceTest {};

TEST_F(Managers, OpenSendsTheCreationRecordAndCloseDestroysTheManager)
{
    // The record holds four 32-bit values: the message base, zero, the window and zero. The base
    // 0x7FF0 is passed as a number so that its bytes can be followed to the wire.
    const HMGR manager = _WTMgrOpen(Window(), 0x7FF0);
    ASSERT_NE(manager, nullptr);
    const std::uint32_t handle = Value(manager);
    // A manager's handle fits in 16 bits even where HMGR is a 64-bit pointer.
    EXPECT_LE(handle, 0xFFFFu);
    EXPECT_EQ(Wire(), std::vector<std::string>{"cmd=Create keys=14/0/0,100/0/0 data=" + Le32Hex(0x7FF0) + Le32Hex(0) +
                                               Le32Hex(Value(Window())) + Le32Hex(0)});
    Service().Log().Clear();
    EXPECT_TRUE(_WTMgrClose(manager));
    EXPECT_EQ(Wire(), std::vector<std::string>{"cmd=Destroy keys=14/0/0,100/0/" + std::to_string(handle) + " data="});

    // The second close is not caught beforehand: the Destroy goes to the service, which refuses
    // it, and so the trace holds the service call's two lines. Emptying the trace first leaves
    // just those.
    TakeTraceLines();
    EXPECT_FALSE(_WTMgrClose(manager)) << "closed twice";
    EXPECT_EQ(TakeTraceLines(), (std::vector<std::string>{"SimpleTAAEventCall - ActualTAAEventCall failed (100)\r\n",
                                                          "SimpleTAAEventCall failed (EParameterIDTAAIFManager,Destroy)\r\n"}));
}

TEST_F(Managers, OpenRefusesWhatNamesNoWindowOrAMessageBaseBelow0x400)
{
    // The window is destroyed at once, leaving a handle that is not null but names nothing. It
    // gets past the null check and has to be caught by the one for validity.
    const HWND gone = CreateWindowA("STATIC", "gone", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    const struct {
        const char* what;
        HWND window;
        UINT base;
        const char* line;
    } cases[] = {
        {"no window", nullptr, WT_DEFBASE, "_WTMgrOpen - NULL hWnd_I\r\n"},
        {"a destroyed window", gone, WT_DEFBASE, "_WTMgrOpen - Invalid hWnd_I\r\n"},
        {"message base 0x3FF", Window(), 0x3FF, "_WTMgrOpen - Invalid message base\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(_WTMgrOpen(c.window, c.base), nullptr);
        EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{c.line});
    }
    // None of the three refusals may reach the service, so the arguments have to be checked before
    // the Create is sent.
    EXPECT_TRUE(Requests().empty());
    EXPECT_NE(_WTMgrOpen(Window(), 0x400), nullptr) << "0x400 is the lowest base";
}

// Every operation that checks its manager refuses a null one with both lines and one the service
// no longer knows with its own line only.
TEST_F(Managers, ANullOrStaleManagerIsRefused)
{
    // Opening and closing gives a number the service did know once, which tests the lookup better
    // than an invented one would.
    const HMGR stale = _WTMgrOpen(Window(), WT_DEFBASE);
    ASSERT_TRUE(_WTMgrClose(stale));
    Enumeration enumeration;
    BYTE buttons[32] = {};
    UINT marks[2] = {1, 2};
    // The operations return BOOL or different kinds of handle, so each lambda turns its result
    // into one answer, whether the call was refused. The other arguments are valid, 0x10002 being
    // release 1 and press 2, so that the manager is the only thing left to refuse. Both pressure
    // mark operations report the refusal under the name SetPressureMarks.
    const struct {
        const char* line;
        std::function<bool(HMGR)> refused;
    } cases[] = {
        {"_WTMgrContextEnumCommon - Invalid hMgr_I\r\n", [&](HMGR m) { return !Enumerate(m, enumeration); }},
        {"_WTMgrContextOwner - Invalid hMgr_I\r\n", [&](HMGR m) { return !_WTMgrContextOwner(m, AsHCtx(0x1001)); }},
        {"_WTMgrDefContext - Invalid hMgr_I\r\n", [&](HMGR m) { return !_WTMgrDefContext(m, TRUE); }},
        {"_WTMgrDefContextEx - Invalid hMgr_I\r\n", [&](HMGR m) { return !_WTMgrDefContextEx(m, 0, FALSE); }},
        {"_WTMgrCsrButtonMap - Invalid hMgr_I\r\n", [&](HMGR m) { return !_WTMgrCsrButtonMap(m, 7, buttons, buttons); }},
        {"SetPressureMarks - Invalid Mgr handle\r\n", [&](HMGR m) { return !_WTMgrCsrPressureBtnMarks(m, 7, 0x10002, 0x10002); }},
        {"SetPressureMarks - Invalid Mgr handle\r\n", [&](HMGR m) { return !_WTMgrCsrPressureBtnMarksEx(m, 7, marks, marks); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TakeTraceLines();
        EXPECT_TRUE(c.refused(nullptr));
        // A null manager is settled without asking the service; a stale one costs a Get of its
        // platform data, whose failure adds two lines before the operation's own.
        EXPECT_EQ(TakeTraceLines(), (std::vector<std::string>{"IsValidMgrHandle - NULL hMgr_I\r\n", c.line}));
        EXPECT_TRUE(c.refused(stale));
        EXPECT_EQ(TakeTraceLines(), (std::vector<std::string>{"SimpleTAAEventCall - ActualTAAEventCall failed (81)\r\n",
                                                              "SimpleTAAEventCall failed (EParameterIDPlatformData,Get)\r\n",
                                                              c.line}))
            << "no null-handle line";
    }
    // One list served both the null and the stale call, and it is still empty: the callback was
    // not reached in either.
    EXPECT_TRUE(enumeration.seen.empty());
}

TEST_F(Managers, DefaultContextHandlesAskTheServiceOnlyAboutTheManager)
{
    const HMGR manager = _WTMgrOpen(Window(), WT_DEFBASE);
    Service().Log().Clear();
    // TRUE and FALSE pick handles that differ in their last digit, 0xC01 and 0xC02. The Ex form
    // with device 0 gives the same handle as the plain one, while device 2 changes the upper bits:
    // 0x1C02.
    EXPECT_EQ(Value(_WTMgrDefContext(manager, TRUE)), 0xC01u);
    EXPECT_EQ(Value(_WTMgrDefContext(manager, FALSE)), 0xC02u);
    EXPECT_EQ(Value(_WTMgrDefContextEx(manager, 2, FALSE)), 0x1C02u);
    EXPECT_EQ(Value(_WTMgrDefContextEx(manager, 0, TRUE)), 0xC01u);
    const std::string check = "cmd=Get keys=14/0/0,15/0/" + std::to_string(Value(manager)) + ",81/0/0 data=";
    // Four calls, four identical Gets, each the check of the manager. Any request about a context
    // would make the lists differ.
    EXPECT_EQ(Wire(), std::vector<std::string>(4, check));
}

// two-tablets.ini: tablets 3 and 7. An all-tablets context is seen once per tablet under its
// per-tablet handles, tablets in index order, each tablet's contexts newest first.
TEST_F(Managers, TheEnumerationVisitsEachTabletsCopiesAndStopsWhenTheCallbackSaysSo)
{
    UseSetup("two-tablets.ini");
    LOGCONTEXTA record = SampleRecord();
    // The device value 0xFFFFFFFF asks for a context on all tablets instead of one.
    record.lcDevice = 0xFFFFFFFF;
    const std::uint32_t all = Value(_WTOpen(Window(), &record, TRUE));
    ASSERT_NE(all, 0u);
    // Created after the all-tablets context, so on tablet 7 it is the newer of the two and must be
    // seen first.
    const std::uint32_t onSeven = CreateContext(7);
    ASSERT_NE(onSeven, 0u);
    const HMGR manager = _WTMgrOpen(Window(), WT_DEFBASE);

    Enumeration everything;
    EXPECT_TRUE(Enumerate(manager, everything));
    // Tablet 3 comes first and holds just its copy, 0x2000 | all. Tablet 7 follows with onSeven
    // and then its own copy, 0x4000 | all. The same context thus turns up twice under two handles.
    EXPECT_EQ(everything.seen, (std::vector<std::uint32_t>{0x2000 | all, onSeven, 0x4000 | all}));

    // Stopping from the callback counts as a failure: the enumeration returns FALSE and leaves a
    // line, so a caller can't tell it from an error by the result alone.
    Enumeration first{{}, 1};
    TakeTraceLines();
    EXPECT_FALSE(Enumerate(manager, first));
    EXPECT_EQ(first.seen, std::vector<std::uint32_t>{0x2000 | all});
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"_WTMgrContextEnumCommon - 'callback' failed\r\n"});

    EXPECT_FALSE(_WTMgrContextEnumCommon(manager, nullptr, 0));
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"_WTMgrContextEnumCommon - NULL lpEnumProc_I\r\n"});
}

// A count the service does not give (65535 is GetNumCtx's failure) or a handle of the wrong size
// ends the enumeration with FALSE instead of walking on.
TEST_F(Managers, TheEnumerationEndsWhereTheServiceFails)
{
    // Each answer function steps in for one kind of request and returns nullopt for the rest,
    // which then go to the service core. The last two cases report status 0, so the operation must
    // look at the data itself: the count FF FF and the handle's length.
    const struct {
        const char* what;
        std::function<std::optional<Answer>(const Request&)> answer;
        std::vector<std::uint32_t> seen;
        const char* line;
    } cases[] = {
        {"the count is refused",
         [](const Request& r) -> std::optional<Answer> {
             return IsContextCount(r) ? std::optional<Answer>(Answer{0x801, {}, {}}) : std::nullopt;
         },
         {}, "_WTMgrContextEnumCommon - GetNumCtx failed\r\n"},
        {"the count is 65535",
         [](const Request& r) -> std::optional<Answer> {
             return IsContextCount(r) ? std::optional<Answer>(Answer{0, {0xFF, 0xFF}, {}}) : std::nullopt;
         },
         {}, "_WTMgrContextEnumCommon - GetNumCtx failed\r\n"},
        {"a handle of one byte",
         [](const Request& r) -> std::optional<Answer> {
             return r.Parameter() == EParameterIDContextHandle ? std::optional<Answer>(Answer{0, {0x01}, {}})
                                                               : std::nullopt;
         },
         {}, "_WTMgrContextEnumCommon - GetCtxData failed\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseSetupExcept("two-tablets.ini", c.answer);
        // A context must exist on the first tablet, or the count would be zero and the walk would
        // not get as far as asking for the one-byte handle.
        ASSERT_NE(CreateContext(3), 0u);
        const HMGR manager = _WTMgrOpen(Window(), WT_DEFBASE);
        Enumeration enumeration;
        TakeTraceLines();
        EXPECT_FALSE(Enumerate(manager, enumeration));
        EXPECT_EQ(enumeration.seen, c.seen);
        EXPECT_EQ(TakeTraceLines().back(), c.line);
    }
}

// The owner window is the one the context's platform record holds; an all-tablets handle is
// read on the first tablet.
TEST_F(Managers, TheOwnerIsTheWindowOfTheContextsPlatformRecord)
{
    UseSetup("two-tablets.ini");
    LOGCONTEXTA record = SampleRecord();
    record.lcDevice = 0xFFFFFFFF;
    const std::uint32_t all = Value(_WTOpen(Window(), &record, TRUE));
    const HMGR manager = _WTMgrOpen(Window(), WT_DEFBASE);
    Service().Log().Clear();
    EXPECT_EQ(_WTMgrContextOwner(manager, AsHCtx(all)), Window());
    const std::vector<std::string> wire = Wire();
    ASSERT_FALSE(wire.empty());
    // The wire names the first tablet, 3, and the handle with that tablet's bits, 0x2000 | all,
    // although the caller passed the plain handle. Only this prefix is compared, so what follows
    // the keys doesn't matter.
    const std::string chain = "cmd=Get keys=2/0/3,12/0/0,5/1/" + std::to_string(0x2000 | all) + ",81/0/0 ";
    EXPECT_EQ(wire.back().substr(0, chain.size()), chain)
        << "the first tablet's copy";
    // A per-tablet handle is taken as it is. The next one has the second tablet's bits but a
    // number no context was given, so its record can't be read and the owner is null.
    EXPECT_EQ(_WTMgrContextOwner(manager, AsHCtx(0x4000 | all)), Window());
    TakeTraceLines();
    EXPECT_EQ(_WTMgrContextOwner(manager, AsHCtx(0x4000 | 0x3F0)), nullptr);
    EXPECT_EQ(TakeTraceLines().back(), "_WTMgrContextOwner - GetSetInfoCtxContextData failed\r\n");
}

// A window handle keeps 32 significant bits and a 64-bit process widens it with its sign, as
// Windows does: the service's 32-bit owner value comes back as the handle the owner holds.
TEST_F(Managers, TheOwnerWindowIsWidenedWithItsSign)
{
    // 0xFFFF1234 read as a signed 32-bit number is -0xEDCC, since 0x10000 - 0x1234 = 0xEDCC. In a
    // 64-bit process it must come back as 0xFFFFFFFFFFFF1234; 0x00012345 has its top bit clear and
    // stays the same.
    const struct {
        std::uint32_t onTheWire;
        HWND owner;
    } cases[] = {
        {0x00012345, reinterpret_cast<HWND>(std::intptr_t{0x00012345})},
        {0xFFFF1234, reinterpret_cast<HWND>(static_cast<std::intptr_t>(std::int32_t{-0xEDCC}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onTheWire);
        UseSetupExcept("two-tablets.ini", [&](const Request& r) -> std::optional<Answer> {
            // The check of the manager reads the same parameter, so it too receives the record
            // made here. Creating the context and the manager uses other commands, which pass
            // through to the service core.
            if (r.command != ECommand::Get || r.Parameter() != EParameterIDPlatformData)
                return std::nullopt;
            // The owner stands at byte 8 of a 16-byte record, the same place the window has in the
            // record a manager is created with.
            std::vector<std::uint8_t> record(16, 0);
            WriteLe(std::span(record), 8, c.onTheWire);
            return Answer{0, record, {}};
        });
        const std::uint32_t handle = CreateContext(3);
        ASSERT_NE(handle, 0u);
        const HMGR manager = _WTMgrOpen(Window(), WT_DEFBASE);
        EXPECT_EQ(_WTMgrContextOwner(manager, AsHCtx(handle)), c.owner);
    }
}

// The value's low 16 bits go to every tablet's manager; the first refusal ends the walk.
TEST_F(Managers, SpecialContextHandlingSetsEveryTabletsValue)
{
    UseSetup("two-tablets.ini");
    // 0x12345 loses its top digit and becomes 0x2345, sent low byte first as 4523.
    EXPECT_TRUE(_OrvelaDoSpecialContextHandling(0x12345));
    std::vector<std::string> sets;
    for (const std::string& line : Wire()) {
        if (line.starts_with("cmd=Set"))
            sets.push_back(line);
    }
    EXPECT_EQ(sets, (std::vector<std::string>{"cmd=Set keys=2/0/3,12/0/0,212/0/0 data=4523",
                                              "cmd=Set keys=2/0/7,12/0/0,212/0/0 data=4523"}));
    // The value is read from the second tablet, 7, which shows that the walk got past the first.
    std::uint8_t held[2] = {};
    EXPECT_EQ(GetTabletMgrData(7, EParameterIDContextHandling, sizeof held, held), 2u);
    EXPECT_EQ(held[0] | held[1] << 8, 0x2345);

    // The fault is used up by the first tablet's Set, so a Set to tablet 7 would succeed and
    // appear in the log. Its absence shows that the walk stopped, and not that the second tablet
    // refused as well.
    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDContextHandling).Times(1));
    Service().Log().Clear();
    TakeTraceLines();
    EXPECT_FALSE(_OrvelaDoSpecialContextHandling(1));
    EXPECT_EQ(TakeTraceLines().back(), "SimpleTAAEventCall failed (EParameterIDContextHandling,Set)\r\n");
    for (const std::string& line : Wire())
        EXPECT_EQ(line.find("2/0/7,12/0/0,212"), std::string::npos) << "the second tablet is not tried";
}

}  // namespace
}  // namespace qor::test
