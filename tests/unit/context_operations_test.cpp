// The context operations against the service core: the open's requests in order, on one tablet
// and on all (renumbering included), its undo after a refused step, its refusals; close, enable,
// overlap and set over every tablet of an all-tablets handle; the extensions.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "access/service_data.h"
#include "context_record/default_context.h"
#include "info/info_categories.h"
#include "ops/operations.h"
#include "tests/unit/context_fixture.h"

namespace qor::test {
namespace {

using service::Answer;
using service::Fault;
using service::Request;

// A window of this process, so that the messages the service posts about the contexts are taken.
HWND Window()
{
    // The predefined STATIC class needs no registration, and HWND_MESSAGE makes the window
    // message-only, so nothing appears on screen. The function-local static creates it on the
    // first call, and later calls hand out the same handle.
    static const HWND window = CreateWindowA("STATIC", "contexts", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return window;
}

// The handle goes through uintptr_t so that the pointer is narrowed to 32 bits explicitly. The
// expected values read as tablet field times 0x800 plus context number, where the field is the
// system ID plus one: 0x4001 is field 8, hence tablet 7, number 1. Field 0 stands for all tablets.
std::uint32_t Value(HCTX handle) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)); }

// Keeps the lines in logged order, so comparing the result with a list also checks the order of
// the requests. Nesting two calls asks for both parts, for instance a Set that also carries a
// given key.
std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& part)
{
    std::vector<std::string> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&](const std::string& line) { return line.find(part) != std::string::npos; });
    return found;
}

// The logged keys are decimal text, so the process ID is compared as a decimal string. The Create
// data carries the same ID as little-endian bytes instead.
std::string Pid() { return std::to_string(GetCurrentProcessId()); }

class ContextOperations : public LibraryServiceTest {};

TEST_F(ContextOperations, AnOpenOnOneTabletSendsItsRequestsInOrder)
{
    LOGCONTEXTA record = SampleRecord();
    record.lcPktMode = 0x2040;  // an item outside lcPktData is dropped from the mode
    const HCTX context = _WTOpen(Window(), &record, TRUE);
    ASSERT_EQ(Value(context), 0x0801u);
    const std::vector<std::string> wire = Wire();
    // Guards the fixed indexes 0 to 4 and the three-line tail below, which would otherwise read
    // past a short log.
    ASSERT_GT(wire.size(), 6u);
    EXPECT_EQ(wire[0], "cmd=Get keys=1/0/0,28/2/2 data=") << "the tablets switched on";
    EXPECT_EQ(wire[1], "cmd=Get keys=1/0/0,18/0/0,142/0/" + Pid() + " data=") << "the application object";
    EXPECT_EQ(wire[2], "cmd=Get keys=2/3/0,275/0/0 data=") << "the index of lcDevice";
    EXPECT_EQ(wire[3], "cmd=Get keys=2/3/0,275/0/0 data=") << "the system ID of that index";
    // The 13 characters are the five of "data=" and eight hex digits, so the first comparison
    // covers the keys and the first four data bytes. The rest of the line must be exactly the
    // process ID in four bytes, low byte first, which also fixes the Create data at eight bytes.
    EXPECT_EQ(wire[4].substr(0, wire[4].find("data=") + 13), "cmd=Create keys=2/0/0,12/0/0,88/0/0 data=01000000");
    EXPECT_EQ(wire[4].substr(wire[4].find("data=") + 13), Hex({static_cast<std::uint8_t>(GetCurrentProcessId()),
                                                                static_cast<std::uint8_t>(GetCurrentProcessId() >> 8),
                                                                static_cast<std::uint8_t>(GetCurrentProcessId() >> 16),
                                                                static_cast<std::uint8_t>(GetCurrentProcessId() >> 24)}));
    // Of the requested mode 0x2040 only 0x40 arrives; 0x2000 is masked off because its item is not
    // in lcPktData.
    EXPECT_EQ(Matching(wire, ",131/0/0 data=").at(0), "cmd=Set keys=2/0/0,12/0/0,5/1/2049,131/0/0 data=40000000");
    // After the record: the owner window into the platform record, then the status.
    const std::vector<std::string> tail(wire.end() - 3, wire.end());
    // The platform record is read before it is written because it also holds the option word and
    // the message base, which must survive storing the window. Both lines are cut before their
    // data, since the window handle differs from run to run.
    EXPECT_EQ(tail[0].substr(0, tail[0].find(" data=")), "cmd=Get keys=2/0/0,12/0/0,5/1/2049,81/0/0");
    EXPECT_EQ(tail[1].substr(0, tail[1].find(" data=")), "cmd=Set keys=2/0/0,12/0/0,5/1/2049,81/0/0");
    // The status value is inverted: 0 means enabled and 1 means disabled, so an open with TRUE
    // ends in 0000.
    EXPECT_EQ(tail[2], "cmd=Set keys=2/0/0,12/0/0,5/1/2049,52/0/0 data=0000") << "enabled";
    // Parameter 139 is the last one SetContext writes, so finding it once shows that the record
    // was carried through to its end, and only once.
    EXPECT_TRUE(Matching(wire, "cmd=Set keys=2/0/0,12/0/0,5/1/2049,139/0/0").size() == 1) << "SetContext ran";
    EXPECT_TRUE(TakeTraceLines().empty());
}

// The second tablet already holds context 0, so the copies come back as 0 and 1: renumbering the
// second to 0 is refused, the first goes to 1 and the handle names number 1 on all tablets.
TEST_F(ContextOperations, AnAllTabletsOpenBringsItsCopiesToOneNumber)
{
    UseSetup("two-tablets.ini");
    // This takes the first free number on tablet 7, which the service counts from 0 and the handle
    // from 1. Without it both copies would get the same number and no renumbering would be needed.
    // The log is cleared next so that this Create is not counted among those of the open.
    ASSERT_EQ(CreateContext(7), 0x4001u);
    Service().Log().Clear();
    LOGCONTEXTA record = SampleRecord();
    record.lcDevice = 0xFFFFFFFF;
    const HCTX context = _WTOpen(Window(), &record, FALSE);
    // Tablet field 0 with number 2: the service's context 1 on both tablets.
    EXPECT_EQ(Value(context), 0x0002u);
    const std::vector<std::string> wire = Wire();
    const std::vector<std::string> creates = Matching(wire, "cmd=Create");
    ASSERT_EQ(creates.size(), 2u);
    EXPECT_TRUE(creates[0].starts_with("cmd=Create keys=2/0/3,12/0/0,88/0/4294967295 data=01000000")) << creates[0];
    EXPECT_TRUE(creates[1].starts_with("cmd=Create keys=2/0/7,12/0/0,88/0/4294967295 data=01000000")) << creates[1];
    // The last key part is the current number and the data is the wanted one. The second copy is
    // first asked to go from 1 to 0, which the existing context blocks; then the first copy goes
    // from 0 to 1, where both meet. The order of the two lines is part of the expectation.
    EXPECT_EQ(Matching(Matching(wire, "cmd=Set"), ",88/0/"),
              (std::vector<std::string>{"cmd=Set keys=2/0/7,12/0/0,88/0/1 data=0000",
                                        "cmd=Set keys=2/0/3,12/0/0,88/0/0 data=0100"}));
    // The handles are 8194 = 0x2002 for tablet 3 and 16386 = 0x4002 for tablet 7. Both end in 2,
    // so the status is written after the renumbering; the handle the first Create gave out would
    // no longer name its copy.
    EXPECT_EQ(Matching(Matching(wire, "cmd=Set"), ",52/0/0"), (std::vector<std::string>{
                                             "cmd=Set keys=2/0/3,12/0/0,5/1/8194,52/0/0 data=0100",
                                             "cmd=Set keys=2/0/7,12/0/0,5/1/16386,52/0/0 data=0100"}))
        << "disabled, each copy by its renumbered handle";
    LOGCONTEXTA read;
    ASSERT_TRUE(_WTGet(context, &read));
    EXPECT_EQ(read.lcDevice, 0xFFFFFFFFu);
    EXPECT_STREQ(read.lcName, "Sketch");
}

// The open goes wrong on the second tablet: both copies are destroyed, nothing stays behind.
TEST_F(ContextOperations, AnOpenThatFailsOnTheWayDestroysEveryCopy)
{
    // Only the origin mark on tablet 7 is refused. It is the last write of SetContext, so by then
    // the first tablet's copy is fully configured and the second nearly so, which gives the undo
    // the most to clean up.
    UseSetupExcept("two-tablets.ini", [](const Request& request) -> std::optional<Answer> {
        if (request.Parameter() == EParameterIDOrigin && TabletOf(request) == 7)
            return Answer{0x802, {}, {}};
        return std::nullopt;
    });
    LOGCONTEXTA record = SampleRecord();
    record.lcDevice = 0xFFFFFFFF;
    EXPECT_EQ(_WTOpen(Window(), &record, TRUE), nullptr);
    const std::vector<std::string> wire = Wire();
    // The undo runs from the first tablet upwards, unlike _WTClose, which goes downwards. Each
    // Destroy names its copy by the per-tablet handle, 0x2001 and 0x4001.
    EXPECT_EQ(Matching(wire, "cmd=Destroy"), (std::vector<std::string>{"cmd=Destroy keys=2/0/3,12/0/0,88/1/8193 data=",
                                                                        "cmd=Destroy keys=2/0/7,12/0/0,88/1/16385 data="}));
    // The status is written only once every copy has taken the record, so even the first tablet's
    // finished copy never became active.
    EXPECT_TRUE(Matching(Matching(wire, "cmd=Set"), ",52/0/0").empty()) << "never enabled";
    EXPECT_EQ(GetNumCtx(3), 0u);
    EXPECT_EQ(GetNumCtx(7), 0u);
    EXPECT_TRUE(Contains(TakeTraceLines(), "SetContext - SetInfoCtxOrigin failed\r\n"));
}

TEST_F(ContextOperations, ARecordTheOpenRefusesCreatesNothing)
{
    // Each case changes one thing in a record that would otherwise open. An empty list in lines
    // means that the refusal must be silent; otherwise its one entry must be the last line traced.
    // The second size case reaches the limit by addition: 1 - 1 + 0x80000000 is again 0x80000000.
    const struct {
        const char* what;
        std::function<void(LOGCONTEXTA&)> change;
        std::vector<std::string> lines;
    } cases[] = {
        {"message base below 0x400", [](LOGCONTEXTA& r) { r.lcMsgBase = 0x3FF; }, {}},
        {"CXO_PEN", [](LOGCONTEXTA& r) { r.lcOptions |= CXO_PEN; }, {}},
        {"no packet items", [](LOGCONTEXTA& r) { r.lcPktData = 0; }, {"_WTOpen - No packet items requested\r\n"}},
        {"output extent y of 0x80000000",
         [](LOGCONTEXTA& r) { r.lcOutExtY = static_cast<LONG>(0x80000000); },
         {"_WTOpen - Invalid context size\r\n"}},
        {"lcInOrgY - 1 + lcOutExtY of 0x80000000",
         [](LOGCONTEXTA& r) { r.lcInOrgY = 1, r.lcOutExtY = static_cast<LONG>(0x80000000); },
         {"_WTOpen - Invalid context size\r\n"}},
        {"a tablet that does not exist", [](LOGCONTEXTA& r) { r.lcDevice = 5; }, {"_WTOpen - Bad lcDevice\r\n"}},
    };
    UseSetup("two-tablets.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Service().Log().Clear();
        // Drops what the previous case traced, since the silent cases demand an empty trace.
        TakeTraceLines();
        LOGCONTEXTA record = SampleRecord();
        // The device is set before the change is applied, so that the case with tablet 5 can
        // replace it.
        record.lcDevice = 3;
        c.change(record);
        EXPECT_EQ(_WTOpen(Window(), &record, TRUE), nullptr);
        EXPECT_TRUE(Matching(Wire(), "cmd=Create").empty());
        const std::vector<std::string> lines = TakeTraceLines();
        if (c.lines.empty())
            EXPECT_TRUE(lines.empty());
        else
            EXPECT_TRUE(!lines.empty() && lines.back() == c.lines[0]);
    }
    LOGCONTEXTA record = SampleRecord();
    // lcDevice is matched as a system ID and not bounded by the number of tablets: 7 is accepted
    // although only two tablets exist, while 5 was refused above.
    record.lcDevice = 7;
    EXPECT_EQ(Value(_WTOpen(Window(), &record, TRUE)), 0x4001u) << "a system ID above the tablet count exists";
}

TEST_F(ContextOperations, AnAllTabletsOpenOverMoreThanSixteenTabletsIsRefusedBeforeAnyCreate)
{
    std::string setup;
    // IDs 0 to 16 make seventeen tablets, one more than a context can span, so the limit is tested
    // right at its edge.
    for (int id = 0; id < 17; ++id)
        setup += "[tablet " + std::to_string(id) + "]\nx = 0 999 centimeters 100\ny = 0 999 centimeters 100\n";
    UseSetupText(setup);
    LOGCONTEXTA record = SampleRecord();
    record.lcDevice = 0xFFFFFFFF;
    EXPECT_EQ(_WTOpen(Window(), &record, TRUE), nullptr);
    EXPECT_TRUE(Matching(Wire(), "cmd=Create").empty());
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"_WTOpen - More tablets than a context can span\r\n"});
}

TEST_F(ContextOperations, ACreateAnsweredWithoutAHandleFailsTheOpen)
{
    // The fault cuts the answer to the first request on the active context, the Create, to one
    // byte, too short for a 32-bit handle. The status itself reports no failure, so the open has
    // to check the size as well.
    Service().Faults().Add(Fault::WrongSize(1).ForParameter(EParameterIDActiveContext).Times(1));
    LOGCONTEXTA record = SampleRecord();
    EXPECT_EQ(_WTOpen(Window(), &record, TRUE), nullptr);
    // Parameter 130 is among the writes of SetContext, so its absence shows that no record was
    // sent to a context without a handle.
    EXPECT_TRUE(Matching(Wire(), ",130/0/0").empty()) << "nothing configured";
    EXPECT_TRUE(Contains(TakeTraceLines(), "_WTOpen - Create answered no handle\r\n"));
}

// A system context on all tablets: the first tablet's output extent over its system extent
// scales every further tablet's system extent into its output extent.
TEST_F(ContextOperations, SystemContextsOnAllTabletsScaleTheirOutputWithoutDividingByZero)
{
    // Half: 960 / 1920 is 0.5, and 0.5 * 1000 gives 500. A first extent of 0 allows no factor, so
    // the second tablet keeps its own 1000. 0x7FFFFFFF / 1 * 0x40000000 does not fit 32 bits and
    // stops at 0x7FFFFFFF. A negative output extent keeps its sign: -0.5 * 1000 is -500.
    const struct {
        const char* what;
        LONG outExtX;
        std::int32_t firstSysExtX, secondSysExtX;
        LONG secondOutExtX;
    } cases[] = {
        {"half", 960, 1920, 1000, 500},
        {"no system extent on the first tablet", 960, 0, 1000, 1000},
        {"a factor beyond 32 bits", 0x7FFFFFFF, 1, 0x40000000, 0x7FFFFFFF},
        {"negative", -960, 1920, 1000, -500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseSetupExcept("two-tablets.ini", [&](const Request& request) -> std::optional<Answer> {
            // Only the reads are answered here. The writes of the system extent that SetContext
            // makes go on to the set-up.
            if (request.Parameter() != EParameterIDSystemExtent || request.command != ECommand::Get)
                return std::nullopt;
            const std::uint32_t x = static_cast<std::uint32_t>(TabletOf(request) == 3 ? c.firstSysExtX : c.secondSysExtX);
            // Three little-endian 32-bit values: the x of the case, then y = 0x0438 = 1080 and z =
            // 0, the same for both tablets, so that only x differs.
            return Answer{0, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                              static_cast<std::uint8_t>(x >> 16), static_cast<std::uint8_t>(x >> 24), 0x38, 4, 0, 0,
                              0, 0, 0, 0}, {}};
        });
        Service().Log().Clear();
        LOGCONTEXTA record = SampleRecord();
        record.lcDevice = 0xFFFFFFFF;
        record.lcOutExtX = c.outExtX;
        ASSERT_NE(_WTOpen(Window(), &record, TRUE), nullptr);
        const std::vector<std::string> extents = Matching(Wire(), "cmd=Set keys=2/0/7,12/0/0,5/1/16385,63/0/0");
        ASSERT_EQ(extents.size(), 1u);
        // The value is made unsigned before it is cut into bytes, so a negative extent is compared
        // as two's complement: -500 is 0xFFFFFE0C, logged as 0CFEFFFF.
        const auto x = static_cast<std::uint32_t>(c.secondOutExtX);
        EXPECT_EQ(extents[0].substr(extents[0].find("data=") + 5, 8),
                  Hex({static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                       static_cast<std::uint8_t>(x >> 16), static_cast<std::uint8_t>(x >> 24)}));
    }
}

TEST_F(ContextOperations, CloseGoesFromTheHighestTabletDownAndAlwaysSucceeds)
{
    UseSetup("two-tablets.ini");
    // Without Times the fault stays in force, so the Destroy on both tablets is refused. The close
    // must still go on to the second one and return TRUE.
    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDActiveContext));
    EXPECT_TRUE(_WTClose(AsHCtx(0x0003)));
    // Handle 0x0003 names number 3 on all tablets and becomes 0x4003 = 16387 on tablet 7 and
    // 0x2003 = 8195 on tablet 3.
    EXPECT_EQ(Matching(Wire(), "cmd=Destroy"), (std::vector<std::string>{"cmd=Destroy keys=2/0/7,12/0/0,88/1/16387 data=",
                                                                          "cmd=Destroy keys=2/0/3,12/0/0,88/1/8195 data="}));
    const std::vector<std::string> lines = TakeTraceLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SimpleTAAEventCall failed (EParameterIDActiveContext,Destroy)\r\n"),
              2);
    EXPECT_FALSE(_WTClose(nullptr));
    EXPECT_TRUE(Contains(TakeTraceLines(), "_WTClose - NULL hCtx_I\r\n"));
}

// A handle of a tablet that is gone finds no system ID: no Destroy goes out, so the first
// tablet's context of that number stays.
TEST_F(ContextOperations, AHandleOfATabletThatIsGoneClosesNothingElse)
{
    UseSetup("two-tablets.ini");
    // The context on tablet 3 has number 1, the same as in the handle 0x2801 used below. If the
    // missing tablet fell back to the first one, this context would be destroyed and the count at
    // the end would drop to 0.
    ASSERT_EQ(CreateContext(3), 0x2001u);
    Service().Log().Clear();
    EXPECT_TRUE(_WTClose(AsHCtx(0x2801)));  // system ID 4
    EXPECT_TRUE(Matching(Wire(), "cmd=Destroy").empty());
    EXPECT_EQ(GetNumCtx(3), 1u);
    Service().Log().Clear();
    // With no tablet to visit nothing can fail, so both calls return TRUE without sending a Set.
    EXPECT_TRUE(_WTEnable(AsHCtx(0x2801), TRUE));
    EXPECT_TRUE(_WTOverlap(AsHCtx(0x2801), TRUE));
    EXPECT_TRUE(Matching(Wire(), "cmd=Set").empty()) << "an empty range";
}

TEST_F(ContextOperations, EnableOverlapAndSetRepeatOnEveryTablet)
{
    UseSetup("two-tablets.ini");
    LOGCONTEXTA record = SampleRecord();
    record.lcDevice = 0xFFFFFFFF;
    const HCTX context = _WTOpen(Window(), &record, TRUE);
    // Both tablets start empty and give out number 1, so no renumbering comes in between and the
    // per-tablet handles are 0x2001 and 0x4001.
    ASSERT_EQ(Value(context), 0x0001u);
    Service().Log().Clear();
    EXPECT_TRUE(_WTEnable(context, FALSE));
    EXPECT_TRUE(_WTOverlap(context, FALSE));
    record.lcOutExtX = 777;
    EXPECT_TRUE(_WTSet(context, &record));
    const std::vector<std::string> wire = Wire();
    // Disabling writes 1 to the status, while switching the overlap off writes 0 to parameter 77.
    // The two flags run in opposite senses. The overlap also carries the handle in its own key
    // instead of after a 5/1 key.
    EXPECT_EQ(Matching(Matching(wire, "cmd=Set"), ",52/0/0"), (std::vector<std::string>{"cmd=Set keys=2/0/3,12/0/0,5/1/8193,52/0/0 data=0100",
                                                                    "cmd=Set keys=2/0/7,12/0/0,5/1/16385,52/0/0 data=0100"}));
    EXPECT_EQ(Matching(wire, ",77/"), (std::vector<std::string>{"cmd=Set keys=2/0/3,12/0/0,77/1/8193 data=0000",
                                                                "cmd=Set keys=2/0/7,12/0/0,77/1/16385 data=0000"}));
    EXPECT_EQ(Matching(wire, "cmd=Set keys=2/0/3,12/0/0,5/1/8193,63/0/0").size(), 1u);
    EXPECT_EQ(Matching(wire, "cmd=Set keys=2/0/7,12/0/0,5/1/16385,63/0/0").size(), 1u);

    // Times(1) refuses the status write on one tablet only; a single failure is enough to make the
    // whole call return FALSE.
    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDStatus).Times(1));
    EXPECT_FALSE(_WTEnable(context, TRUE)) << "one tablet failed";
    EXPECT_TRUE(Contains(TakeTraceLines(), "_WTEnable - ProcessCtxData failed\r\n"));
}

TEST_F(ContextOperations, DefaultContextsAreNotChanged)
{
    LOGCONTEXTA record = SampleRecord();
    // 0xC01 is 0x800 for tablet field 1, 0x400 for a default context, and 1. The call reports TRUE
    // although nothing is sent, so the trace line is the only sign that the record was ignored.
    EXPECT_TRUE(_WTSet(AsHCtx(0xC01), &record));
    EXPECT_TRUE(Wire().empty());
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"SetDefaultContext - Not Allowed\r\n"});
    // The null record is checked before the kind of handle: this time the default handle gives
    // FALSE and the null message, not the "Not Allowed" line.
    EXPECT_FALSE(_WTSet(AsHCtx(0xC01), nullptr));
    EXPECT_FALSE(_WTGet(AsHCtx(0x1001), nullptr));
    EXPECT_EQ(TakeTraceLines(), (std::vector<std::string>{"_WTSet - NULL lpLogCtx_I\r\n", "_WTGet - NULL lpLogCtx_O\r\n"}));
}

// A default-context handle reads the template of its tablet (tablet field 1: system ID 0) as
// WTInfo gives it, and only a whole record is an answer.
TEST_F(ContextOperations, WTGetOfADefaultHandleIsTheWholeTemplate)
{
    UseSetupText("[tablet 0]\nx = 0 999 centimeters 100\ny = 0 499 centimeters 100\n");
    LOGCONTEXTA digitizing = {}, system = {}, expected = {};
    // The low bits choose the template: 2 is the digitizing context and 1 the system context. They
    // match 1 and 0 in the second argument of GetWTDefaultContext. The byte comparison covers the
    // whole record, including what follows the name's terminator.
    ASSERT_TRUE(_WTGet(AsHCtx(0xC02), &digitizing));
    ASSERT_EQ(GetWTDefaultContext(0, 1, 0, &expected, 0), sizeof expected);
    EXPECT_EQ(std::memcmp(&digitizing, &expected, sizeof expected), 0);
    EXPECT_EQ(digitizing.lcOptions & CXO_SYSTEM, 0u);
    ASSERT_TRUE(_WTGet(AsHCtx(0xC01), &system));
    ASSERT_EQ(GetWTDefaultContext(0, 0, 0, &expected, 0), sizeof expected);
    EXPECT_EQ(std::memcmp(&system, &expected, sizeof expected), 0);
    EXPECT_NE(system.lcOptions & CXO_SYSTEM, 0u);
    // One refused field makes the template shorter than a LOGCONTEXTA. _WTGet must report that as
    // a failure and not pass off a partly filled record as whole.
    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDLocks).Times(1));
    EXPECT_FALSE(_WTGet(AsHCtx(0xC02), &digitizing)) << "a record with a field missing";
}

TEST_F(ContextOperations, ExtensionsAddressTheHandlesCopy)
{
    UseSetup("two-tablets.ini");
    LOGCONTEXTA record = SampleRecord();
    record.lcDevice = 7;
    const HCTX context = _WTOpen(Window(), &record, TRUE);
    ASSERT_EQ(Value(context), 0x4001u);
    Service().Log().Clear();
    // A null buffer asks for the size alone and is answered without a request to the service. An
    // unsupported tag gives 0, for tag 5 silently and for tag 4 with a trace line.
    EXPECT_EQ(_WTExtGet(context, 3, nullptr), 16) << "a size query";
    EXPECT_EQ(_WTExtGet(context, 5, nullptr), 0);
    EXPECT_TRUE(Wire().empty());
    EXPECT_TRUE(TakeTraceLines().empty()) << "tag 5 says nothing";
    EXPECT_EQ(_WTExtGet(context, 4, nullptr), 0);
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"_WTExtGet - Unhandled extension\r\n"});

    std::uint8_t mask[16] = {0xA5, 1, 2, 3};
    EXPECT_EQ(_WTExtSet(context, 3, mask), 16);
    std::uint8_t read[16] = {};
    EXPECT_EQ(_WTExtGet(context, 3, read), 16);
    EXPECT_EQ(std::memcmp(read, mask, sizeof mask), 0);
    EXPECT_TRUE(Matching(Wire(), ",209/0/0").at(0).starts_with("cmd=Set keys=2/0/7,12/0/0,5/1/16385,209/0/0 "))
        << "the handle's own tablet";

    Service().Faults().Add(Fault::WrongSize(20).ForParameter(EParameterIDExtensionData).Times(1));
    // One byte more than the 16 of the mask: the last one stays 0 unless the 20-byte answer is
    // written past the buffer's proper end.
    std::uint8_t guarded[17] = {};
    EXPECT_EQ(_WTExtGet(context, 3, guarded), 0) << "an answer larger than the buffer";
    EXPECT_EQ(guarded[16], 0);

    // The data length is the little-endian value at byte 8, here 5. The size sent is 15 + 5 = 20,
    // the whole array, while the call still returns 16. The tag 6 appears as the last part of the
    // request's key.
    std::uint8_t property[20] = {0, 7, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 9, 8, 7, 6, 5};
    EXPECT_EQ(_WTExtSet(context, 6, property), 16);
    EXPECT_EQ(Matching(Wire(), ",300/0/6").size(), 1u);
    // The length is 0xFFFFFFF1, and 15 + 0xFFFFFFF1 is 0 in 32 bits. A size computed without a
    // check would look tiny, so both the set and the get must refuse before sending a request.
    std::uint8_t wrapping[15] = {0, 7, 0, 0, 0, 0, 0, 0, 0xF1, 0xFF, 0xFF, 0xFF};
    Service().Log().Clear();
    EXPECT_EQ(_WTExtSet(context, 6, wrapping), 0);
    EXPECT_EQ(_WTExtGet(context, 7, wrapping), 0);
    EXPECT_TRUE(Wire().empty()) << "a length that would wrap the size";
}

}  // namespace
}  // namespace qor::test
