// WTInfo items against answers no simulated tablet gives: names that fill their whole buffer, a
// service without tablets, counts that fail halfway.
#include <windows.h>

#include <cstring>
#include <map>

#include "include/wintab.h"
#include "info/wtinfo_dispatch.h"
#include "tests/unit/library_service.h"

namespace qor::test {
namespace {

using service::Answer;
using service::Request;
using Bytes = std::vector<std::uint8_t>;

constexpr UINT kAllDevices = 99;
const Answer kNoSuchObject{0x801, {}, {}};

// Answers by the request's parameter; anything else names no object.
void UseParameterAnswers(std::map<std::int32_t, Answer> answers)
{
    UseAnswers([answers](const Request& request) {
        const auto found = answers.find(request.Parameter());
        return found != answers.end() ? found->second : kNoSuchObject;
    });
}

Answer Value(Bytes data) { return {0, std::move(data), {}}; }
Bytes Le16(std::uint16_t value) { return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}; }

// The call over an output of guard bytes: its result and the output.
struct Output {
    UINT result;
    Bytes bytes;
};
Output Info(UINT category, UINT index, int wide)
{
    Bytes bytes(1024, 0xEE);
    const UINT result = WTInfoDispatchToCorrectCategory(category, index, bytes.data(), wide);
    return {result, bytes};
}

Bytes Guards(std::size_t count) { return Bytes(count, 0xEE); }

class InfoItems : public LibraryServiceTest {};

// A narrow string is cut to its field, terminator included; a wide one that does not fit fails
// and leaves the output alone.
TEST_F(InfoItems, StringsNeverOutgrowTheirField)
{
    const struct {
        UINT category, index, field;
        std::int32_t parameter;
        std::size_t answered;
    } cases[] = {
        {WTI_INTERFACE, IFC_WINTABID, 255, EParameterIDName, 255},
        {WTI_DEVICES, DVC_NAME, 255, EParameterIDName, 255},
        {WTI_DEVICES, DVC_PNPID, 256, EParameterIDPnPID, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        UseParameterAnswers({{c.parameter, Value(Bytes(c.answered, 'A'))}});
        const Output narrow = Info(c.category, c.index, 0);
        EXPECT_EQ(narrow.result, c.field);
        EXPECT_EQ(Bytes(narrow.bytes.begin(), narrow.bytes.begin() + c.field - 1), Bytes(c.field - 1, 'A'));
        EXPECT_EQ(narrow.bytes[c.field - 1], 0);
        EXPECT_EQ(narrow.bytes[c.field], 0xEE);
        const Output wide = Info(c.category, c.index, 1);
        EXPECT_EQ(wide.result, 0u);
        EXPECT_EQ(wide.bytes, Guards(1024));

        UseParameterAnswers({{c.parameter, Value(Bytes(c.field - 1, 'A'))}});
        EXPECT_EQ(Info(c.category, c.index, 1).result, 2 * c.field) << "the longest that fits";
    }
}

TEST_F(InfoItems, AServiceWithoutTablets)
{
    UseParameterAnswers({{EParameterIDCount, Value(Le16(0))}});
    const Bytes zero = {0, 0, 0, 0};
    for (const auto& [category, index] : {std::pair{WTI_STATUS, STA_CONTEXTS}, {WTI_STATUS, STA_PKTDATA},
                                          {kAllDevices, DVC_PKTDATA}, {kAllDevices, DVC_NCSRTYPES}}) {
        SCOPED_TRACE(index);
        const Output output = Info(category, index, 0);
        EXPECT_EQ(output.result, 4u);
        EXPECT_EQ(Bytes(output.bytes.begin(), output.bytes.begin() + 4), zero);
    }
    EXPECT_EQ(Info(kAllDevices, DVC_NPRESSURE, 0).result, 0u);
    EXPECT_EQ(Info(kAllDevices, DVC_ORIENTATION, 0).result, 0u);
    const auto lines = TakeTraceLines();
    EXPECT_EQ(lines[lines.size() - 2], "WTInfoDvcNPressure - ERANGE_UNITS_NOT_SUPPORTED\r\n");
    EXPECT_EQ(lines.back(), "WTInfoDvcOrientation - ERANGE_UNITS_NOT_SUPPORTED\r\n");
}

// The tablet count answers, its tablet's context count does not: the item fails untouched.
TEST_F(InfoItems, AContextCountThatFailsFailsTheStatusItem)
{
    UseAnswers([](const Request& request) {
        if (request.Parameter() == EParameterIDTabletSystemID)
            return Value(Le16(4));
        if (request.Parameter() == EParameterIDCount && request.chain[0].identifier == EObjectIDSystem)
            return Value(Le16(1));
        return kNoSuchObject;
    });
    EXPECT_EQ(Info(WTI_STATUS, STA_CONTEXTS, 0).bytes, Guards(1024));
    EXPECT_EQ(TakeTraceLines().back(), "WTInfoStaContexts - GetNumCtx failed\r\n");
    EXPECT_EQ(Requests().back().request.chain.front().value, 4u) << "asked by the tablet's system ID";
}

TEST_F(InfoItems, ACursorTheServiceCannotMapUsesTheFirstFourButtons)
{
    UseParameterAnswers({{EParameterIDLastTabletUsed, Value(Le16(1))},
                         {EParameterIDLastTransducerUsed, Value(Le16(0))},
                         {EParameterIDTAAIDForIndex, Value(Le16(0xFFFF))}});
    const Output output = Info(WTI_STATUS, STA_SYSBTNUSE, 0);
    EXPECT_EQ(output.result, 4u);
    EXPECT_EQ(Bytes(output.bytes.begin(), output.bytes.begin() + 4), (Bytes{15, 0, 0, 0}));
    EXPECT_EQ(TakeTraceLines().back(), "WTInfoStaSysBtnUse - wWintabTransducerIndex not mapped\r\n");
}

// Without a tablet count no tablet is combined, which reads as no tangent pressure at all.
TEST_F(InfoItems, TangentPressureOfAllTabletsWithoutACount)
{
    UseParameterAnswers({});
    EXPECT_EQ(Info(kAllDevices, DVC_TPRESSURE, 0).result, 0u);
    const auto lines = TakeTraceLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "WTInfoIfcNCursors - WTInfoIfcNDevices failed\r\n");
    EXPECT_EQ(lines.back(), "WTInfoDvcTPressure(-1) - ERANGE_UNITS_NOT_SUPPORTED\r\n");
}

}  // namespace
}  // namespace qor::test
