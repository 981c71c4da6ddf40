// The typed service reads: what each sends, what it answers, and the trace lines it writes when
// the service answers otherwise than asked.
#include <windows.h>

#include <functional>

#include "access/cursor_numbers.h"
#include "access/device_counts.h"
#include "access/queue_data.h"
#include "access/service_data.h"
#include "tests/unit/library_service.h"

namespace qor::test {
namespace {

using service::Answer;
using service::Fault;
using service::Key;
using service::KeyChain;
using service::Request;

// A cursor index packs a tablet and one of six slots: 13 = 2 * 6 + 1, hence tablet 2, slot 1.
static_assert(SplitCursorIndex(13).tablet == 2 && SplitCursorIndex(13).slot == 1);
// Being no tip does not make a cursor an eraser: 3 is neither, so both predicates have to be
// asked.
static_assert(IsEraserCursor(5) && IsEraserCursor(8) && IsTipCursor(4) && !IsTipCursor(3) && !IsEraserCursor(3));
// Below zero this is neither truncation nor flooring. -5 gives tablet -1, slot 1, but the -6 case
// in the table below expects tablet -2, slot 0, where flooring would give -1.
static_assert(SplitCursorIndex(-5).tablet == -1 && SplitCursorIndex(-5).slot == 1);

// Takes the mode last, unlike the Key it builds, so the many keys of mode 0 can leave it out.
Key K(std::int32_t identifier, std::uint32_t value = 0, std::int32_t mode = 0) { return {mode, identifier, value, {}}; }

class ServiceAccess : public LibraryServiceTest {};

// Calls each typed read once and compares the single request it sends with the expected command,
// chain and data. What the reads return is not looked at here.
TEST_F(ServiceAccess, EachReadSendsItsChainAndData)
{
    // Large enough for the longest read below, 48 bytes.
    std::uint8_t buffer[64] = {};
    std::uint8_t property[3] = {0x5A, 0x5B, 0x5C};
    QueueRequest queue;
    queue.dwMode = 2;
    queue.wMaxPkts = 3;
    // Set to a value other than 0 on purpose: bytes 20 to 23 of the expected record are 0, so the
    // field must be cleared on the way out.
    queue.reserved = 0x11223344;
    // A made-up address that is only sent as a number. It shows as 0x10 at bytes 25 and 33, the
    // second byte of each little-endian field.
    queue.qwBuffer = queue.qwBufferAgain = 0x1000;
    QueueFlushRequest flush;
    flush.dwMode = 1;
    flush.wSerial = 9;
    std::uint16_t count = 0;
    char name[256] = {};
    std::uint8_t record[16] = {};
    // The mode in a key tells how its value names the object, so it matters as much as the value.
    // GetCtxData names a context by number with mode 0, ProcessCtxIDData by handle with mode 1,
    // and GetTabletSystemID names a tablet by index with mode 3. Cursor 44 is split into tablet 7
    // and slot 2, since 44 = 7 * 6 + 2. GetNumCtx passes the kind of object to count as the value
    // of the count key. ProcessCtxIDData puts its last argument, 9, into the parameter key and
    // sends the property bytes even with a Get.
    const struct {
        const char* what;
        std::function<void()> call;
        ECommand command;
        KeyChain chain;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"GetTAAData", [&] { GetTAAData(EParameterIDImplVersion, 2, buffer); }, ECommand::Get,
         {K(EObjectIDTAA), K(EParameterIDImplVersion)}, {}},
        {"GetTabletData", [&] { GetTabletData(7, EParameterIDPacketRate, 2, buffer); }, ECommand::Get,
         {K(EObjectIDTablet, 7), K(EParameterIDPacketRate)}, {}},
        {"GetTabletMgrData", [&] { GetTabletMgrData(7, EParameterIDDimensions, 48, buffer); }, ECommand::Get,
         {K(EObjectIDTablet, 7), K(EObjectIDTabletMgr), K(EParameterIDDimensions)}, {}},
        {"GetTempleteData", [&] { GetTempleteData(7, EParameterIDLocks, 2, buffer); }, ECommand::Get,
         {K(EObjectIDTablet, 7), K(EObjectIDTemplate), K(EParameterIDLocks)}, {}},
        {"GetCtxData", [&] { GetCtxData(7, 4, EParameterIDStatus, 2, buffer); }, ECommand::Get,
         {K(EObjectIDTablet, 7), K(EObjectIDTabletMgr), K(EObjectIDContext, 4), K(EParameterIDStatus)}, {}},
        {"GetCursorData", [&] { GetCursorData(13, EParameterIDCursorType, 2, buffer); }, ECommand::Get,
         {K(EObjectIDTablet, 2), K(EObjectIDTransducer, 1, 2), K(EParameterIDCursorType)}, {}},
        {"GetCursorData -6", [&] { GetCursorData(-6, EParameterIDCursorType, 2, buffer); }, ECommand::Get,
         {K(EObjectIDTablet, 0xFFFFFFFE), K(EObjectIDTransducer, 0, 2), K(EParameterIDCursorType)}, {}},
        {"GetControlData", [&] { GetControlData(7, 4, 3, EParameterIDFunction, 4, buffer); }, ECommand::Get,
         {K(EObjectIDTablet, 7), K(EObjectIDTransducer, 4, 2), K(EObjectIDControl, 3), K(EParameterIDFunction)}, {}},
        {"ProcessCtxIDData", [&] { ProcessCtxIDData(ECommand::Get, 7, 0x4001, EParameterIDExtensionProperty, 3, property, 9); },
         ECommand::Get,
         {K(EObjectIDTablet, 7), K(EObjectIDTabletMgr), K(EObjectIDContext, 0x4001, 1), K(EParameterIDExtensionProperty, 9)},
         {0x5A, 0x5B, 0x5C}},
        {"GetQueueData", [&] { GetQueueData(0x4001, queue, 0); }, ECommand::Get,
         {K(EObjectIDTAA), K(EObjectIDActiveContext, 0x4001, 1), K(EParameterIDQueue)},
         {40, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0,
          0, 0x10, 0, 0, 0, 0, 0, 0}},
        {"FlushQueueData", [&] { FlushQueueData(0x4001, flush); }, ECommand::Flush,
         {K(EObjectIDTAA), K(EObjectIDActiveContext, 0x4001, 1), K(EParameterIDQueue)},
         {1, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0}},
        {"GetNumCtx", [&] { GetNumCtx(7); }, ECommand::Get,
         {K(EObjectIDTablet, 7), K(EObjectIDTabletMgr), K(EParameterIDCount, EObjectIDContext)}, {}},
        {"GetTabletSystemID", [&] { GetTabletSystemID(1); }, ECommand::Get,
         {K(EObjectIDTablet, 1, 3), K(EParameterIDTabletSystemID)}, {}},
        {"GetNumButtons", [&] { GetNumButtons(44, count); }, ECommand::Get,
         {K(EObjectIDTablet, 7), K(EObjectIDTransducer, 2, 2), K(EParameterIDButtons)}, {}},
        {"GetButtonName", [&] { GetButtonName(7, 2, 1, name); }, ECommand::Get,
         {K(EObjectIDTablet, 7), K(EObjectIDTransducer, 2, 2), K(EObjectIDControl, 1), K(EParameterIDName)}, {}},
        {"GetMgrPlatformData", [&] { GetMgrPlatformData(3, record); }, ECommand::Get,
         {K(EObjectIDTAA), K(EObjectIDTAAIFManager, 3), K(EParameterIDPlatformData)}, {}},
    };
    UseSetup("two-tablets.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Service().Log().Clear();
        c.call();
        const auto requests = Requests();
        // One request for each read also means that a failed read is not repeated. The ASSERT
        // protects the use of requests[0] below.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].request.command, c.command);
        EXPECT_EQ(requests[0].request.chain, c.chain);
        EXPECT_EQ(requests[0].request.data, c.data);
    }
}

TEST_F(ServiceAccess, ASizedGetterAnswersTheLengthAndTracesWhatIsOff)
{
    std::uint8_t rate[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(GetTabletData(0, EParameterIDPacketRate, 2, nullptr), 2u) << "a size query";
    EXPECT_TRUE(Requests().empty());

    EXPECT_EQ(GetTabletData(0, EParameterIDPacketRate, 2, rate), 2u);
    EXPECT_EQ(rate[0] | rate[1] << 8, 200);
    EXPECT_TRUE(TakeTraceLines().empty());

    Service().Faults().Add(Fault::WrongSize(1).ForParameter(EParameterIDPacketRate).Times(1));
    EXPECT_EQ(GetTabletData(0, EParameterIDPacketRate, 2, rate), 1u);
    Service().Faults().Add(Fault::WrongSize(0).ForParameter(EParameterIDPacketRate).Times(1));
    EXPECT_EQ(GetTabletData(0, EParameterIDPacketRate, 2, rate), 0u);
    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDPacketRate).Times(1));
    EXPECT_EQ(GetControlData(0, 1, 1, EParameterIDPacketRate, 2, rate), 0u);
    const std::vector<std::string> expected = {
        "GetTabletData - Data request size mismatch: param 49, expect 2, got 1\r\n",
        "GetTabletData - Param 49 returned no value\r\n",
        "SimpleTAAEventCall - ActualTAAEventCall failed (49)\r\n",
        "SimpleTAAEventCall failed (49,Get)GetControlData\r\n",
    };
    EXPECT_EQ(TakeTraceLines(), expected);
}

// Pins what each read returns when the service refuses, because callers test for these exact
// values and they do not agree: 0, 65535, -1 or false.
TEST_F(ServiceAccess, FailureValuesDifferByRead)
{
    // Neither a parameter nor a number of times is given, so the fault applies to each call in
    // this test.
    Service().Faults().Add(Fault::Status(0x801));
    std::uint8_t buffer[16] = {};
    QueueRequest queue;
    QueueFlushRequest flush;
    EXPECT_EQ(GetTAAData(EParameterIDName, 16, buffer), 0u);
    EXPECT_EQ(ProcessCtxIDData(ECommand::Set, 1, 0x801, EParameterIDStatus, 2, buffer, 0), 65535u);
    EXPECT_EQ(GetQueueData(0x801, queue, 0), 65535u);
    EXPECT_EQ(FlushQueueData(0x801, flush), 65535u);
    // A failed context count is 65535, while a failed tablet count below is 0. A caller that tests
    // only for 0 would take the first for a huge number of contexts.
    EXPECT_EQ(GetNumCtx(1), 65535u);
    EXPECT_EQ(GetTabletSystemID(0), -1);
    EXPECT_EQ(GetTabletIndexFromSystemID(1), -1);
    EXPECT_EQ(GetNumTablets(0), 0u);
    std::uint16_t buttons = 77;
    // Failure is told by the result alone; the count keeps the caller's value, so it must not be
    // used without checking the result.
    EXPECT_FALSE(GetNumButtons(7, buttons));
    EXPECT_EQ(buttons, 77u) << "untouched";
    EXPECT_FALSE(GetMgrPlatformData(1, reinterpret_cast<std::uint8_t(&)[16]>(buffer)));
}

TEST_F(ServiceAccess, QueueRecordsGoWithTheirReservedFieldCleared)
{
    QueueRequest queue;
    queue.reserved = 0xFFFFFFFF;
    GetQueueData(0x801, queue, 0);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The iterators below reach byte 24, so the size has to be certain before they are formed.
    ASSERT_EQ(requests[0].request.data.size(), 40u);
    EXPECT_EQ(std::vector<std::uint8_t>(requests[0].request.data.begin() + 20, requests[0].request.data.begin() + 24),
              std::vector<std::uint8_t>(4, 0));
}

// Counts are read from the answer wherever it landed: a longer answer does not reach the
// caller's 2-byte buffer, a shorter one fills it only in part.
TEST_F(ServiceAccess, CountsAndSystemIdsAreReadFromTheAnswer)
{
    UseSetup("two-tablets.ini");
    // Four bytes arrive for a two-byte value. The ID is still 7, and the mismatch is traced but
    // does not turn the read into a failure.
    Service().Faults().Add(Fault::WrongSize(4).ForParameter(EParameterIDTabletSystemID).Times(1));
    EXPECT_EQ(GetTabletSystemID(1), 7);
    // One byte arrives, which holds the 7; the high byte must then count as 0, or the result would
    // depend on what the buffer held before.
    Service().Faults().Add(Fault::WrongSize(1).ForParameter(EParameterIDTabletSystemID).Times(1));
    EXPECT_EQ(GetTabletSystemID(1), 7);
    Service().Faults().Add(Fault::WrongSize(3).ForParameter(EParameterIDButtons).Times(1));
    std::uint16_t buttons = 0;
    // Cursor 19 is slot 1 of tablet 3, the system ID of the first tablet in this setup.
    ASSERT_TRUE(GetNumButtons(3 * 6 + 1, buttons));
    EXPECT_EQ(buttons, 3u);
    // Two lines for three wrong sizes: the button count accepts its longer answer without tracing
    // it.
    const std::vector<std::string> expected = {
        "GetTabletData - Data request size mismatch: param 275, expect 2, got 4\r\n",
        "GetTabletData - Data request size mismatch: param 275, expect 2, got 1\r\n",
    };
    EXPECT_EQ(TakeTraceLines(), expected);
}

TEST_F(ServiceAccess, TabletIndicesAreFoundBySystemId)
{
    UseSetup("two-tablets.ini");
    EXPECT_EQ(GetTabletIndexFromSystemID(3), 0);
    // The search asks one index after another and stops at the first match, so an ID at index 0
    // costs a single request.
    EXPECT_EQ(Requests().size(), 1u) << "found at the first index";
    EXPECT_EQ(GetTabletIndexFromSystemID(7), 1);
    EXPECT_EQ(GetTabletIndexFromSystemID(5), -1);
    // With -1 the result is a number of tablets and not an index. It must not be confused with a
    // result of -1, which means that no tablet has the ID.
    EXPECT_EQ(GetTabletIndexFromSystemID(-1), 2) << "-1 counts the indices that answer";
}

TEST_F(ServiceAccess, TheIndexSearchEndsAfterThirtyTwoIndices)
{
    // Each index answers with ID 0x63, which is 99, so the search for 5 meets neither a match nor
    // a failure. Only its own limit can end it.
    UseAnswers([](const Request&) { return Answer{0, {0x63, 0}, {}}; });
    EXPECT_EQ(GetTabletIndexFromSystemID(5), -1);
    EXPECT_EQ(Requests().size(), 32u);
}

TEST_F(ServiceAccess, PressureCurvesHaveOnePointPerLevelUpTo256)
{
    UseSetup("mixed-tablets.ini");
    // The range has 1024 levels, so the limit of 256 applies; the 100 levels of the next one stay
    // below it and count in full.
    EXPECT_EQ(GetNumberNPressureElements(5), 256u) << "0..1023";
    EXPECT_EQ(GetNumberTPressureElements(5), 100u) << "0..99";
    EXPECT_EQ(GetNumberTPressureElements(6), 0u) << "no such tablet";
    // Only the last line is compared, since the failed read beneath may trace lines of its own
    // first.
    EXPECT_EQ(TakeTraceLines().back(), "GetNumberTPressureElements - WTInfoDvcTPressure failed\r\n");
}

}  // namespace
}  // namespace qor::test
