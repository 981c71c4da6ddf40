// Cursor items against answers no simulated tablet gives: button names that would overflow their
// list.
#include <windows.h>

#include <cstring>

#include "include/wintab.h"
#include "info/wtinfo_dispatch.h"
#include "tests/unit/library_service.h"

namespace qor::test {
namespace {

using service::Answer;
using service::Request;
using Bytes = std::vector<std::uint8_t>;

constexpr UINT kPuckOfTablet1 = WTI_CURSORS + 1 * 6 + 0;
constexpr std::size_t kList = 4096;

class CursorItems : public LibraryServiceTest {};

// 32 buttons whose names are 255 characters each would need 8193 bytes: 15 whole names fit, the
// sixteenth is cut to the room left before the list's closing zero, and no more are asked.
TEST_F(CursorItems, ButtonNamesStayWithinTheirList)
{
    UseAnswers([](const Request& request) {
        if (request.Parameter() == EParameterIDButtons)
            return Answer{0, {32}, {}};
        if (request.Parameter() == EParameterIDName)
            return Answer{0, Bytes(255, 'A'), {}};
        return Answer{0x801, {}, {}};
    });
    for (const int wide : {0, 1}) {
        SCOPED_TRACE(wide);
        Service().Log().Clear();
        const std::size_t field = wide ? 2 * kList : kList;
        Bytes output(field + 16, 0xEE);
        EXPECT_EQ(WTInfoDispatchToCorrectCategory(kPuckOfTablet1, CSR_BTNNAMES, output.data(), wide), field);
        EXPECT_EQ(Bytes(output.begin() + field, output.end()), Bytes(16, 0xEE)) << "nothing past the field";
        Bytes expected;
        for (int name = 0; name < 16; ++name) {
            expected.insert(expected.end(), name < 15 ? 255 : 254, 'A');
            expected.push_back(0);
        }
        expected.push_back(0);
        ASSERT_EQ(expected.size(), kList);
        Bytes list(kList);
        for (std::size_t i = 0; i < kList; ++i)
            list[i] = output[wide ? 2 * i : i];
        EXPECT_EQ(list, expected);
        EXPECT_EQ(Requests().size(), 1u + 16) << "the count, then sixteen names";
    }
}

}  // namespace
}  // namespace qor::test
