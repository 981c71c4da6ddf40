// What each queue operation sends: its records byte by byte as they go over the wire, the
// attached-block descriptor of a read, and the calls it refuses before anything is sent.
#include <windows.h>

#include <functional>

#include "link/image_bytes.h"
#include "link/packet_image.h"
#include "ops/operations.h"
#include "tests/unit/queue_context.h"

namespace qor::test {
namespace {

using namespace qor::image;
using service::Key;
using service::KeyChain;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kAllTablets = 0x0001;  // context number 0 on all tablets

// Goes through uintptr_t so that the 32-bit value is widened to pointer size before it becomes a
// handle.
HCTX AsHandle(std::uint32_t value) { return reinterpret_cast<HCTX>(static_cast<std::uintptr_t>(value)); }

// The keys that lead to a parameter of one context: the root object, the context named by its
// handle (mode 1), then the parameter. Queue contents, bounds and size differ only in the last
// key.
KeyChain QueueChain(std::uint32_t handle, std::int32_t parameter)
{
    return {{0, EObjectIDTAA, 0, {}}, {1, EObjectIDActiveContext, handle, {}}, {0, parameter, 0, {}}};
}

// QueueRequest: dwSize 40, dwMode, wBegin, wEnd, wMaxPkts, then 0 up to the buffer's address twice.
Bytes ReadRecord(std::uint32_t mode, std::uint16_t begin, std::uint16_t end, std::uint16_t most, const void* buffer)
{
    // Starting from zeros matters: bytes 14 to 23 are not written below and must go out as 0.
    Bytes record(40, 0);
    // Addresses take 8 bytes on the wire whatever the pointer size, so the record is 40 bytes long
    // in a 32-bit build as well.
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(buffer));
    WriteLe(std::span(record), 0, std::uint32_t{40});
    WriteLe(std::span(record), 4, mode);
    WriteLe(std::span(record), 8, begin);
    WriteLe(std::span(record), 10, end);
    WriteLe(std::span(record), 12, most);
    WriteLe(std::span(record), 24, address);
    WriteLe(std::span(record), 32, address);
    return record;
}

// QueueFlushRequest: dwMode, 0, wSerial, wCount, wResult 0.
Bytes FlushRecord(std::uint32_t mode, std::uint16_t serial, std::uint16_t count)
{
    // The mode fills bytes 0 to 3, bytes 4 and 5 stay 0, the serial is at 6 and the count at 8.
    // The last two bytes are the result field, sent as 0.
    Bytes record(12, 0);
    WriteLe(std::span(record), 0, mode);
    WriteLe(std::span(record), 6, serial);
    WriteLe(std::span(record), 8, count);
    return record;
}

// One expected request. An operation may send several, so a case lists them in the order they must
// arrive.
struct Sent {
    ECommand command;
    KeyChain chain;
    Bytes data;
};

class QueueWire : public QueueTest {
protected:
    // The handle as the 32-bit number that stands in the key chain.
    std::uint32_t Handle() const { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(Context())); }
};

// Runs each operation once against a table of the exact requests it must send. Results are ignored
// here; only command, key chain and data bytes are compared, so a change to a record layout or to
// the order of requests fails the case it touches.
TEST_F(QueueWire, EachOperationSendsItsRecordsOnTheQueueChain)
{
    // Holds 16 packets, the largest count a case asks for with this buffer. Its address is part of
    // the expected records, so the calls and the records must name the same array.
    std::uint8_t packets[16 * kQueuePacketSize] = {};
    int count = 0;
    UINT oldest = 0, newest = 0;
    const std::uint32_t h = Handle();
    const HCTX hCtx = Context();
    // Without an argument the chain names the test's own context; handle 0 therefore cannot be
    // asked for through this helper.
    const auto queue = [&](std::uint32_t handle = 0) { return QueueChain(handle ? handle : h, EParameterIDQueue); };
    // In a read record mode 0 takes by count, 1 takes by serial range, 2 peeks by count and 3
    // peeks by range. In a flush record mode 1 drops up to a serial and 2 drops a count. Serials
    // above 0x7FFF are forced down to it before sending, so 0x8000 goes out as 0x7FFF in both
    // requests of WTPacket. A size travels as two little-endian bytes: 300 is 0x012C, sent as 2C
    // 01.
    const struct {
        const char* what;
        std::function<void()> call;
        std::vector<Sent> sent;
    } cases[] = {
        {"WTPacketsGet", [&] { _WTPacketsGet(hCtx, 5, packets); },
         {{ECommand::Get, queue(), ReadRecord(0, 0, 0, 5, packets)}}},
        {"WTPacketsGet without a buffer drops cMaxPkts", [&] { _WTPacketsGet(hCtx, 5, nullptr); },
         {{ECommand::Flush, queue(), FlushRecord(2, 0, 5)}}},
        {"WTPacket asks for 0x7FFF, then drops up to it", [&] { _WTPacket(hCtx, 0x8000, packets); },
         {{ECommand::Get, queue(), ReadRecord(1, 0x7FFF, 0x7FFF, 1, packets)},
          {ECommand::Flush, queue(), FlushRecord(1, 0x7FFF, 0)}}},
        {"WTPacket without a buffer only drops", [&] { _WTPacket(hCtx, 12, nullptr); },
         {{ECommand::Flush, queue(), FlushRecord(1, 12, 0)}}},
        {"WTPacketsPeek", [&] { _WTPacketsPeek(hCtx, 3, packets); },
         {{ECommand::Get, queue(), ReadRecord(2, 0, 0, 3, packets)}}},
        {"WTPacketsPeek sends a null buffer as 0", [&] { _WTPacketsPeek(hCtx, 3, nullptr); },
         {{ECommand::Get, queue(), ReadRecord(2, 0, 0, 3, nullptr)}}},
        {"WTDataGet forces both serials to 0x7FFF", [&] { _WTDataGet(hCtx, 0x9000, 0xA000, 4, packets, &count); },
         {{ECommand::Get, queue(), ReadRecord(1, 0x7FFF, 0x7FFF, 4, packets)}}},
        {"WTDataPeek", [&] { _WTDataPeek(hCtx, 2, 6, 16, packets, &count); },
         {{ECommand::Get, queue(), ReadRecord(3, 2, 6, 16, packets)}}},
        {"WTQueuePacketsEx sends its zeroed buffer", [&] { _WTQueuePacketsEx(hCtx, &oldest, &newest); },
         {{ECommand::Get, QueueChain(h, EParameterIDMinMax), {0, 0, 0, 0}}}},
        {"WTQueueSizeGet", [&] { _WTQueueSizeGet(hCtx); }, {{ECommand::Get, QueueChain(h, EParameterIDRange), {}}}},
        {"WTQueueSizeSet", [&] { _WTQueueSizeSet(hCtx, 300); },
         {{ECommand::Set, QueueChain(h, EParameterIDRange), {0x2C, 0x01}}}},
        {"an all-tablets handle goes unchanged", [&] { _WTPacketsGet(AsHandle(kAllTablets), 2, nullptr); },
         {{ECommand::Flush, queue(kAllTablets), FlushRecord(2, 0, 2)}}},
        {"and so it does for the size", [&] { _WTQueueSizeGet(AsHandle(kAllTablets)); },
         {{ECommand::Get, QueueChain(kAllTablets, EParameterIDRange), {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the requests of the set-up and of the case before, so that the count below
        // covers this call alone.
        Service().Log().Clear();
        c.call();
        const auto requests = Requests();
        // Must be an ASSERT: the loop indexes c.sent by the number of requests, and would run past
        // its end if more had been sent than expected.
        ASSERT_EQ(requests.size(), c.sent.size());
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].request.command, c.sent[i].command);
            EXPECT_EQ(requests[i].request.chain, c.sent[i].chain);
            EXPECT_EQ(requests[i].request.data, c.sent[i].data);
        }
    }
}

// A queue Get carries its record as the data block and an attached block of its own (empty: the
// library sends no packets); a Flush carries the data block alone.
TEST_F(QueueWire, AReadCarriesAnAttachedBlockDescriptorAndAFlushDoesNot)
{
    std::uint8_t packets[4 * kQueuePacketSize] = {};
    _WTPacketsGet(Context(), 4, packets);
    // The same operation without a buffer becomes a flush, which gives the second image to compare
    // with.
    _WTPacketsGet(Context(), 4, nullptr);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    constexpr std::uint32_t first = kDescriptorsOffset;
    // Descriptors lie one after another, so the second starts one descriptor size after the first.
    constexpr std::uint32_t second = kDescriptorsOffset + kDescriptorSize;

    const auto& read = requests[0];
    // The data size in the header covers the 40-byte record alone and not the attached block.
    EXPECT_EQ(HeaderWord(read, kDataSizeOffset), 40u);
    // Checked with ASSERT because the second descriptor is read below; with a count of 1 those
    // offsets would fall into the record's bytes.
    ASSERT_EQ(HeaderWord(read, kDescriptorCountOffset), 2u);
    EXPECT_EQ(HeaderWord(read, first + kDescriptorKindOffset), kBlobData);
    EXPECT_EQ(HeaderWord(read, first + kDescriptorBlobSizeOffset), 40u);
    EXPECT_EQ(HeaderWord(read, second + kDescriptorKindOffset), kBlobAttached);
    EXPECT_EQ(HeaderWord(read, second + kDescriptorIndexOffset), 0u);
    EXPECT_EQ(HeaderWord(read, second + kDescriptorBlobSizeOffset), 0u);
    // The blocks follow the descriptors in order: the 40-byte record starts right behind the
    // second descriptor and the attached block right behind the record. Its offset is filled in
    // although its size is 0.
    EXPECT_EQ(HeaderWord(read, second + kDescriptorBlobOffset), second + kDescriptorSize + 40);

    const auto& flush = requests[1];
    EXPECT_EQ(HeaderWord(flush, kDataSizeOffset), 12u);
    // With a single descriptor there is no attached block at all, which differs from the read's
    // empty one.
    ASSERT_EQ(HeaderWord(flush, kDescriptorCountOffset), 1u);
    EXPECT_EQ(HeaderWord(flush, first + kDescriptorKindOffset), kBlobData);
    EXPECT_EQ(HeaderWord(flush, first + kDescriptorBlobSizeOffset), 12u);
}

// Checks the argument tests of each operation: the call returns 0, no request reaches the service,
// and the trace holds exactly the lines listed, in order.
TEST_F(QueueWire, RefusedCallsSendNothingAndSayWhy)
{
    std::uint8_t packets[4 * kQueuePacketSize] = {};
    // A value no call would store, so the check at the end shows whether a refused read wrote to
    // it.
    int count = -7;
    UINT oldest = 0;
    const HCTX h = Context();
    // The cases also pin the order of the checks. A range is compared before serials are forced:
    // 0x8001 to 0x8000 is refused as reversed, although both would become 0x7FFF. Forcing comes
    // before the test of the out count, so 0x9000 to 0xA000 traces both forcings first. A negative
    // count is refused even without a buffer, so it never becomes a flush. 70000 must be refused
    // before it is cut to 16 bits, where 70000 - 65536 leaves 4464, a size that looks valid.
    const struct {
        const char* what;
        std::function<int()> call;
        std::vector<std::string> lines;
    } cases[] = {
        {"WTPacketsGet, null handle", [&] { return _WTPacketsGet(nullptr, 4, packets); },
         {"_WTPacketsGet - NULL hCtx_I\r\n"}},
        {"WTPacketsGet, no packets", [&] { return _WTPacketsGet(h, 0, packets); }, {"_WTPacketsGet - 0 cMaxPkts_I\r\n"}},
        {"WTPacketsGet, a negative count", [&] { return _WTPacketsGet(h, -1, packets); },
         {"_WTPacketsGet - cMaxPkts_I < 0\r\n"}},
        {"WTPacketsGet, a negative count without a buffer", [&] { return _WTPacketsGet(h, -5, nullptr); },
         {"_WTPacketsGet - cMaxPkts_I < 0\r\n"}},
        {"WTPacket, null handle", [&] { return _WTPacket(nullptr, 3, packets); }, {"_WTPacket - NULL hCtx_I\r\n"}},
        {"WTPacketsPeek, null handle", [&] { return _WTPacketsPeek(nullptr, 4, packets); },
         {"_WTPacketsPeek - NULL hCtx_I\r\n"}},
        {"WTPacketsPeek, no packets", [&] { return _WTPacketsPeek(h, 0, packets); }, {"_WTPacketsPeek - 0 cMaxPkts_I\r\n"}},
        {"WTPacketsPeek, a negative count", [&] { return _WTPacketsPeek(h, -2, packets); },
         {"_WTPacketsPeek - cMaxPkts_I < 0\r\n"}},
        {"WTDataGet, null handle", [&] { return _WTDataGet(nullptr, 1, 2, 4, packets, &count); },
         {"_WTDataGet - NULL hCtx_I\r\n"}},
        {"WTDataGet, end below begin", [&] { return _WTDataGet(h, 5, 4, 4, packets, &count); },
         {"_WTDataGet - wEnd_I < wBegin_I\r\n"}},
        {"WTDataGet, no buffer", [&] { return _WTDataGet(h, 1, 2, 4, nullptr, &count); },
         {"_WTDataGet - NULL lpPkts_O\r\n"}},
        {"WTDataGet, no out count", [&] { return _WTDataGet(h, 1, 2, 4, packets, nullptr); },
         {"_WTDataGet - NULL lpNPkts_O\r\n"}},
        {"WTDataGet, forced, then no out count", [&] { return _WTDataGet(h, 0x9000, 0xA000, 4, packets, nullptr); },
         {"_WTDataGet - Forcing begin\r\n", "_WTDataGet - Forcing end\r\n", "_WTDataGet - NULL lpNPkts_O\r\n"}},
        {"WTDataGet, a negative count", [&] { return _WTDataGet(h, 1, 2, -1, packets, &count); },
         {"_WTDataGet - cMaxPkts_I < 0\r\n"}},
        {"WTDataPeek, end below begin", [&] { return _WTDataPeek(h, 0x8001, 0x8000, 4, packets, &count); },
         {"_WTDataPeek - wEnd_I < wBegin_I\r\n"}},
        {"WTDataPeek, no out count", [&] { return _WTDataPeek(h, 1, 2, 4, packets, nullptr); },
         {"_WTDataPeek - NULL lpNPkts_O\r\n"}},
        {"WTQueuePacketsEx, no oldest", [&] { return _WTQueuePacketsEx(h, nullptr, &oldest); },
         {"_WTQueuePacketsEx - NULL lpOld_O\r\n"}},
        {"WTQueuePacketsEx, no newest", [&] { return _WTQueuePacketsEx(h, &oldest, nullptr); },
         {"_WTQueuePacketsEx - NULL lpNew_O\r\n"}},
        {"WTQueuePacketsEx, null handle", [&] { return _WTQueuePacketsEx(nullptr, &oldest, &oldest); },
         {"IsValidHCtx - Null hCtx_I\r\n", "_WTQueuePacketsEx - NULL hCtx_I\r\n"}},
        {"WTQueueSizeGet, null handle", [&] { return _WTQueueSizeGet(nullptr); },
         {"IsValidHCtx - Null hCtx_I\r\n", "_WTQueueSizeGet - NULL hCtx_I\r\n"}},
        {"WTQueueSizeSet, null handle", [&] { return _WTQueueSizeSet(nullptr, 8); },
         {"IsValidHCtx - Null hCtx_I\r\n", "_WTQueueSizeSet - NULL hCtx_I\r\n"}},
        {"WTQueueSizeSet, negative", [&] { return _WTQueueSizeSet(h, -1); }, {"_WTQueueSizeSet - nPkts_I < 0\r\n"}},
        {"WTQueueSizeSet, above 32767", [&] { return _WTQueueSizeSet(h, 32768); },
         {"_WTQueueSizeSet - nPkts_I > 32767\r\n"}},
        {"WTQueueSizeSet, 70000, which would be sent as 4464", [&] { return _WTQueueSizeSet(h, 70000); },
         {"_WTQueueSizeSet - nPkts_I > 32767\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Service().Log().Clear();
        // Taking the lines also discards them, so nothing traced earlier can mix with this case's
        // lines.
        TakeTraceLines();
        // Refusal is 0 for the counting calls and FALSE for the others; std::function<int()>
        // brings both to one int.
        EXPECT_EQ(c.call(), 0);
        EXPECT_TRUE(Requests().empty());
        EXPECT_EQ(TakeTraceLines(), c.lines);
    }
    EXPECT_EQ(count, -7) << "no refused read touches the out count";
    // This variable stood in for either bound in the WTQueuePacketsEx cases, so one check covers
    // both outputs.
    EXPECT_EQ(oldest, 0u);
}

}  // namespace
}  // namespace qor::test
