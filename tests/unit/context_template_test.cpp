// Context templates against answers no simulated tablet gives: option words the flavour changes,
// input origins that are not the whole tablet, names that fill their field, a service that
// answers too much.
#include <windows.h>

#include <map>

#include "include/wintab.h"
#include "info/wtinfo_dispatch.h"
#include "tests/unit/library_service.h"

namespace qor::test {
namespace {

using service::Answer;
using service::Request;
using Bytes = std::vector<std::uint8_t>;

constexpr UINT kDigitizing = 400;
const Answer kNoSuchObject{0x801, {}, {}};
constexpr std::size_t kGuarded = 1024;

Answer Value(Bytes data) { return {0, std::move(data), {}}; }
Bytes Le32s(std::initializer_list<std::uint32_t> values)
{
    Bytes bytes;
    for (const std::uint32_t value : values) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return bytes;
}

// Answers by the request's parameter; anything else names no object.
void UseParameterAnswers(std::map<std::int32_t, Answer> answers)
{
    UseAnswers([answers](const Request& request) {
        const auto found = answers.find(request.Parameter());
        return found != answers.end() ? found->second : kNoSuchObject;
    });
}

struct Output {
    UINT result;
    Bytes bytes;
};
Output Info(UINT category, UINT index, int wide = 0)
{
    Bytes bytes(kGuarded, 0xEE);
    const UINT result = WTInfoDispatchToCorrectCategory(category, index, bytes.data(), wide);
    return {result, bytes};
}
std::uint32_t Field(const Output& output)
{
    return output.bytes[0] | output.bytes[1] << 8 | output.bytes[2] << 16 | static_cast<std::uint32_t>(output.bytes[3]) << 24;
}

class ContextTemplates : public LibraryServiceTest {};

// The platform record's options word and the mapping options are ORed; the flavour alone decides
// CXO_SYSTEM.
TEST_F(ContextTemplates, TheFlavourDecidesTheSystemOption)
{
    const struct {
        std::uint16_t platform, mapping;
        UINT category;
        std::uint32_t options;
    } cases[] = {
        {6, 16, WTI_DEFCONTEXT, 22}, {6, 16, WTI_DEFSYSCTX, 23}, {7, 16, WTI_DEFCONTEXT, 22},
        {7, 0, WTI_DSCTXS + 4, 7},   {1, 0, WTI_DDCTXS + 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        UseParameterAnswers({{EParameterIDTabletSystemID, Value({4, 0})},
                             {EParameterIDPlatformData, Value(Le32s({c.platform | 0x7F00u << 16, 0, 0, 0}))},
                             {EParameterIDMappingOptions, Value({static_cast<std::uint8_t>(c.mapping), 0})}});
        const Output options = Info(c.category, CTX_OPTIONS);
        EXPECT_EQ(options.result, 4u);
        EXPECT_EQ(Field(options), c.options);
        EXPECT_EQ(Field(Info(c.category, CTX_MSGBASE)), 0x7F00u);
    }
}

// The service measures the input origin y from the other end of the y range: with y 0..1499, an
// origin y of 100 and an extent y of 1000, Wintab's origin y is 400. Without the axis or the
// extent the service's origin stays.
TEST_F(ContextTemplates, TheInputOriginYIsTurnedOver)
{
    const Answer dimensions = Value(Le32s({0, 1999, 2, 1000 << 16, 0, 1499, 2, 1000 << 16, 0, 0, 255, 0}));
    const Answer origin = Value(Le32s({10, 100, 5}));
    const Answer extent = Value(Le32s({500, 1000, 7}));
    const Answer missingY = Value(Le32s({0, 1999, 2, 0, 0, 0, 255, 0, 0, 0, 255, 0}));
    const struct {
        const char* name;
        std::map<std::int32_t, Answer> answers;
        std::uint32_t originY;
    } cases[] = {
        {"turned over", {{EParameterIDDimensions, dimensions}, {EParameterIDInputOrigin, origin}, {EParameterIDInputExtent, extent}}, 400},
        {"no dimensions", {{EParameterIDInputOrigin, origin}, {EParameterIDInputExtent, extent}}, 100},
        {"no y axis", {{EParameterIDDimensions, missingY}, {EParameterIDInputOrigin, origin}, {EParameterIDInputExtent, extent}}, 100},
        {"no extent", {{EParameterIDDimensions, dimensions}, {EParameterIDInputOrigin, origin}}, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseParameterAnswers(c.answers);
        EXPECT_EQ(Field(Info(kDigitizing + 1, CTX_INORGY)), c.originY);
        EXPECT_EQ(Field(Info(kDigitizing + 1, CTX_INORGX)), 10u);
        EXPECT_EQ(Field(Info(kDigitizing + 1, CTX_INORGZ)), 5u);
    }
    EXPECT_EQ(TakeTraceLines().back(), "WTInfoCtxInExt - GetTempleteData failed\r\n");
    UseParameterAnswers(cases[0].answers);
    EXPECT_EQ(Field(Info(kDigitizing + 1, CTX_INEXTY)), 1000u) << "extents pass unchanged";
}

// A name of 40 characters: the narrow item keeps 39 and its terminator; the wide one does not fit
// and fails, and with it the whole wide record.
TEST_F(ContextTemplates, ANameThatFillsItsField)
{
    UseParameterAnswers({{EParameterIDName, Value(Bytes(40, 'N'))}});
    const Output narrow = Info(kDigitizing + 1, CTX_NAME);
    EXPECT_EQ(narrow.result, 40u);
    Bytes expected(39, 'N');
    expected.push_back(0);
    EXPECT_EQ(Bytes(narrow.bytes.begin(), narrow.bytes.begin() + 40), expected);
    EXPECT_EQ(narrow.bytes[40], 0xEE);
    EXPECT_EQ(Info(kDigitizing + 1, CTX_NAME, 1).bytes, Bytes(kGuarded, 0xEE));
    TakeTraceLines();
    const Output record = Info(kDigitizing + 1, 0, 1);
    EXPECT_EQ(record.result, 0u);
    EXPECT_EQ(TakeTraceLines().back(), "GetWTDefaultContext - WTDefaultContext failed\r\n");

    UseParameterAnswers({{EParameterIDName, Value(Bytes(39, 'N'))}});
    EXPECT_EQ(Info(kDigitizing + 1, CTX_NAME, 1).result, 80u) << "the longest that fits";
}

// Every value answered far longer than asked: each field fails, and the record is the name's
// field, the status and the all-tablets device, with nothing written past them.
TEST_F(ContextTemplates, ARecordNeverOutgrowsItsSize)
{
    UseAnswers([](const Request&) { return Value(Bytes(64, 0x11)); });
    for (const int wide : {0, 1}) {
        SCOPED_TRACE(wide);
        const Output record = Info(WTI_DEFCONTEXT, 0, wide);
        const std::size_t size = (wide ? 80 : 40) + 8;
        EXPECT_EQ(record.result, size);
        EXPECT_EQ(Bytes(record.bytes.begin() + static_cast<std::ptrdiff_t>(size - 8), record.bytes.begin() + static_cast<std::ptrdiff_t>(size)),
                  Le32s({0, 0xFFFFFFFF}));
        EXPECT_EQ(Bytes(record.bytes.begin() + static_cast<std::ptrdiff_t>(size), record.bytes.end()), Bytes(kGuarded - size, 0xEE));
    }
}

}  // namespace
}  // namespace qor::test
