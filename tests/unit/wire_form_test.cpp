// The request images of the vendor pass-through and of a Get over a caller's buffer, byte by
// byte as they lay in the shared area.
#include <windows.h>

#include "access/service_data.h"
#include "link/object_key.h"
#include "link/packet_image.h"
#include "ops/vendor_operations.h"
#include "tests/unit/library_service.h"

namespace qor::test {
namespace {

using namespace qor::image;

// OrvEventEx takes the caller's keys in OBJECT_KEY's layout.
struct Chain {
    // Room for the longest chain used here, ten keys, and one more. The constructor does not check
    // the length, so a list may hold at most eleven pairs.
    OBJECT_KEY keys[11];
    explicit Chain(std::initializer_list<std::pair<std::int32_t, std::uint32_t>> identifiersAndValues)
    {
        std::size_t i = 0;
        for (const auto& [identifier, value] : identifiersAndValues)
            keys[i++].Set(0, identifier, value);
    }
};

// A field of the first descriptor lies at this offset plus the field's own offset within a
// descriptor.
constexpr std::uint32_t kFirstDescriptor = kDescriptorsOffset;

class WireForm : public LibraryServiceTest {};

TEST_F(WireForm, OrvEventExPacketsCarryFlagWordOne)
{
    Chain chain({{EObjectIDTablet, 0}, {EParameterIDFirmwareOEMCode, 0}});
    std::uint8_t code = 0;
    ASSERT_EQ(_OrvEventEx(static_cast<UINT>(ECommand::Get), chain.keys, 1, &code), 1u);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(HeaderWord(requests[0], kFlagWordOffset), 1u);
    EXPECT_EQ(HeaderWord(requests[0], kSpareWordOffset), 0u);
}

TEST_F(WireForm, AGetOverACallersBufferSendsADataBlockOfSizeZero)
{
    DWORD oem = 0xEEEEEEEE;
    ASSERT_TRUE(_OrvelaGetOEMNumber(0, &oem));
    EXPECT_EQ(oem, 0u);
    std::uint8_t rate[2];
    ASSERT_EQ(GetTabletData(0, EParameterIDPacketRate, sizeof rate, rate), 2u);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(HeaderWord(request, kDataSizeOffset), 0u);
        EXPECT_EQ(HeaderWord(request, kFlagWordOffset), 0u);
        ASSERT_EQ(HeaderWord(request, kDescriptorCountOffset), 1u);
        EXPECT_EQ(HeaderWord(request, kFirstDescriptor + kDescriptorKindOffset), kBlobData);
        EXPECT_EQ(HeaderWord(request, kFirstDescriptor + kDescriptorIndexOffset), 0u);
        EXPECT_EQ(HeaderWord(request, kFirstDescriptor + kDescriptorBlobSizeOffset), 0u);
        EXPECT_EQ(HeaderWord(request, kFirstDescriptor + kDescriptorBlobOffset), kDescriptorsOffset + kDescriptorSize);
    }
}

// The OEM code's answer is read from the answer, also when it does not fit the 1-byte buffer.
TEST_F(WireForm, TheOemCodeIsReadFromALongerAnswerToo)
{
    const service::KeyChain oemCode = {{0, EObjectIDTablet, 0, {}}, {0, EParameterIDFirmwareOEMCode, 0, {}}};
    ASSERT_EQ(Service().SetValue(oemCode, {0x2A}).status, 0);
    Service().Faults().Add(service::Fault::WrongSize(4).ForParameter(EParameterIDFirmwareOEMCode).Times(1));
    DWORD oem = 0;
    ASSERT_TRUE(_OrvelaGetOEMNumber(0, &oem));
    EXPECT_EQ(oem, 0x2Au);
}

// Nine keys are the most a chain may have. Both chains end in the same parameter and differ only
// by the extra key, so the length alone decides the outcome.
TEST_F(WireForm, OrvEventExWithATenthKeySendsNothing)
{
    Chain nine({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {EParameterIDName, 0}});
    Chain ten({{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {EParameterIDName, 0}});
    char buffer[16] = {};
    EXPECT_EQ(_OrvEventEx(static_cast<UINT>(ECommand::Get), ten.keys, sizeof buffer, buffer), 65535u);
    EXPECT_TRUE(Requests().empty());
    // The result is not checked, as the identifiers 1 to 8 only fill the chain; what matters is
    // that a request goes out.
    _OrvEventEx(static_cast<UINT>(ECommand::Get), nine.keys, sizeof buffer, buffer);
    // The count runs from the start of the test, so exactly one request also confirms that the
    // ten-key call added none.
    ASSERT_EQ(Requests().size(), 1u) << "nine keys still go";
    EXPECT_EQ(Requests()[0].request.chain.size(), 9u);
}

}  // namespace
}  // namespace qor::test
