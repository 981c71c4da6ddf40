// An open context for the queue tests, made the way the library's open makes one but without it:
// created on the built-in tablet through OrvEventEx, given a small packet layout and enabled, its
// layout remembered as the open remembers it. Pen readings fed to the service core fill its queue.
#pragma once

#include <cstdint>
#include <vector>

#include "include/wintab.h"
#include "tests/unit/library_service.h"

namespace qor::test {

// pkStatus, pkSerialNumber, pkX.
inline constexpr WTPKT kQueuePacketData = PK_STATUS | PK_SERIAL_NUMBER | PK_X;
inline constexpr std::size_t kQueuePacketSize = 12;
inline constexpr std::size_t kSerialAt = 4;

using Serials = std::vector<std::uint32_t>;

class QueueTest : public LibraryServiceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    HCTX Context() const { return m_context; }
    // Readings that each make one packet (each moves the pen).
    void Feed(int readings);
    // A context value, set as the library sets one.
    void SetContextValue(std::int32_t parameter, std::vector<std::uint8_t> value);

private:
    HCTX m_context = nullptr;
    int m_fed = 0;
};

// The serials of `count` packets laid out one after another.
Serials SerialsOf(const std::vector<std::uint8_t>& packets, int count);
// Serials first, first + 1, … (count of them), wrapping after 0x7FFF to 1.
Serials SerialRun(std::uint32_t first, int count);

}  // namespace qor::test
