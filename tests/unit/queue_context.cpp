#include "tests/unit/queue_context.h"

#include <windows.h>

#include "access/service_data.h"
#include "link/image_bytes.h"
#include "link/object_key.h"
#include "ops/packet_size.h"
#include "ops/vendor_operations.h"

namespace qor::test {
namespace {

constexpr std::uint32_t kTablet = 0;  // the built-in tablet's system ID
constexpr std::size_t kCreationRecordSize = 8;

std::vector<std::uint8_t> Le32(std::uint32_t value)
{
    std::vector<std::uint8_t> bytes(4);
    WriteLe(std::span(bytes), 0, value);
    return bytes;
}

}  // namespace

void QueueTest::SetUp()
{
    LibraryServiceTest::SetUp();
    OBJECT_KEY chain[11];
    chain[0].Set(0, EObjectIDTablet, kTablet);
    chain[1].Set(0, EObjectIDTabletMgr, 0);
    chain[2].Set(0, EParameterIDActiveContext, 0);
    std::uint8_t record[kCreationRecordSize] = {};
    // The process ID goes in at offset 4. The reply comes back in the same buffer, with the new
    // handle in its first two bytes.
    WriteLe(std::span(record), 4, static_cast<std::uint32_t>(GetCurrentProcessId()));
    ASSERT_EQ(_OrvEventEx(static_cast<UINT>(ECommand::Create), chain, sizeof record, record), sizeof record);
    m_context = reinterpret_cast<HCTX>(static_cast<std::uintptr_t>(record[0] | record[1] << 8));
    SetContextValue(EParameterIDPacketData, Le32(kQueuePacketData));
    SetContextValue(EParameterIDPacketMode, Le32(0));
    SetContextValue(EParameterIDMoveMask, Le32(0xFFFFFFFF));
    SetContextValue(EParameterIDStatus, {0, 0});
    RememberPacketLayout(m_context, kQueuePacketData, 0);
    // Comes last, so a test sees only its own requests and lines.
    Service().Log().Clear();
    TakeTraceLines();
}

void QueueTest::TearDown()
{
    ForgetPacketLayout(m_context);
    LibraryServiceTest::TearDown();
}

void QueueTest::SetContextValue(std::int32_t parameter, std::vector<std::uint8_t> value)
{
    const auto size = static_cast<std::uint32_t>(value.size());
    ASSERT_EQ(ProcessCtxIDData(ECommand::Set, kTablet, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m_context)),
                               parameter, size, value.data(), 0),
              size);
}

void QueueTest::Feed(int readings)
{
    for (int i = 0; i < readings; ++i, ++m_fed) {
        service::PenSample sample;
        sample.tablet = kTablet;
        // x alternates between 1000 and 1001, and m_fed runs on across calls, so no two readings
        // in a row are equal.
        sample.x = 1000 + m_fed % 2;
        sample.y = 1000;
        sample.time = 0;
        ASSERT_EQ(Service().Pen(sample), service::PenResult::Delivered);
    }
}

Serials SerialsOf(const std::vector<std::uint8_t>& packets, int count)
{
    Serials serials;
    for (int i = 0; i < count; ++i)
        serials.push_back(ReadLe<std::uint32_t>(std::span(packets), i * kQueuePacketSize + kSerialAt).value_or(0));
    return serials;
}

// Serials run from 0x7FFF back to 1, skipping 0: four from 0x7FFE are 0x7FFE, 0x7FFF, 1, 2.
Serials SerialRun(std::uint32_t first, int count)
{
    Serials serials;
    for (std::uint32_t serial = first; count-- > 0; serial = serial == 0x7FFF ? 1 : serial + 1)
        serials.push_back(serial);
    return serials;
}

}  // namespace qor::test
