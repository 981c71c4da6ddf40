// Every packet read hands over the application's own PACKET records: with pkContext, the handle
// as wide as an HCTX of this process (8 bytes in a 64-bit one, zero-extended), the other items
// after it and the record padded to its alignment; without it, the wire's records unchanged. A
// buffer of exactly as many native records as asked for, ending at a page no one may touch,
// takes them all and nothing past them.
#include <windows.h>

#include <cstring>
#include <functional>

#include "access/queue_data.h"
#include "access/handles.h"
#include "ops/operations.h"
#include "ops/packet_size.h"
#include "tests/unit/guarded_buffer.h"
#include "tests/unit/queue_context.h"

namespace qor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Lets one table hold the sizes for both kinds of process; where pointers have 4 bytes, the native
// sizes equal the wire's.
constexpr bool k64Bit = sizeof(void*) == 8;

TEST(NativePacketSizeOf, TheHandleIsAnHctxAndTheRecordIsPaddedToItsAlignment)
{
    // A handle and a serial number take 4 + 4 = 8 bytes on the wire. A 64-bit process needs 8 + 4
    // = 12, rounded up to 16 so that the next record's handle is aligned. Adding PK_X fills that
    // gap and the size stays 16; with orientation, 8 + 12 = 20 becomes 24.
    const struct {
        WTPKT data;
        std::uint32_t wire;
        std::uint32_t native;
    } cases[] = {
        {PK_X, 4, 4},
        {PK_SERIAL_NUMBER | PK_ORIENTATION, 16, 16},
        {PK_CONTEXT, 4, k64Bit ? 8 : 4},
        {PK_CONTEXT | PK_SERIAL_NUMBER, 8, k64Bit ? 16 : 8},
        {PK_CONTEXT | PK_SERIAL_NUMBER | PK_X, 12, k64Bit ? 16 : 12},
        {PK_CONTEXT | PK_ORIENTATION, 16, k64Bit ? 24 : 16},
        {0x3FFF, 72, k64Bit ? 80 : 72},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PacketSizeOf(c.data, 0), c.wire) << std::hex << c.data;
        EXPECT_EQ(NativePacketSizeOf(c.data, 0), c.native) << std::hex << c.data;
    }
}

class NativePackets : public QueueTest {
protected:
    // The context's layout, given as the library's open gives one.
    void UseLayout(WTPKT data)
    {
        // The layout is set on both sides, and the two must agree: the service builds its packets
        // from this value, and the library takes the remembered layout when it turns them into
        // native records.
        SetContextValue(EParameterIDPacketData, {static_cast<std::uint8_t>(data), static_cast<std::uint8_t>(data >> 8),
                                                 static_cast<std::uint8_t>(data >> 16), static_cast<std::uint8_t>(data >> 24)});
        ASSERT_TRUE(RememberPacketLayout(Context(), data, 0));
    }
    // The oldest `count` packets as the wire carries them, read past the operations and left queued.
    Bytes WireRecords(int count, std::uint32_t wireSize)
    {
        Bytes wire(static_cast<std::size_t>(count) * wireSize);
        QueueRequest request;
        request.dwMode = 2;
        request.wMaxPkts = static_cast<std::uint16_t>(count);
        request.qwBuffer = request.qwBufferAgain = reinterpret_cast<std::uintptr_t>(wire.data());
        EXPECT_EQ(GetQueueData(HCtxValue(Context()), request, static_cast<std::uint32_t>(wire.size())), 40u);
        // The bytes delivered must fill the buffer exactly, which proves that all the packets
        // asked for were queued and have the expected wire size.
        EXPECT_EQ(request.wDataBytes, wire.size());
        return wire;
    }
    // Serial numbers run on from one read to the next, so the reads that name packets by serial
    // must ask for the current one. The newest is fetched because the call returns both.
    UINT Oldest()
    {
        UINT oldest = 0, newest = 0;
        EXPECT_TRUE(_WTQueuePacketsEx(Context(), &oldest, &newest));
        return oldest;
    }
};

TEST_F(NativePackets, EveryReadWidensTheRecordsWithAHandleAndMovesNothingWithout)
{
    const struct {
        const char* what;
        WTPKT data;
    } layouts[] = {
        {"the handle and three words: padded", PK_CONTEXT | PK_STATUS | PK_SERIAL_NUMBER | PK_X},
        {"the handle, orientation and rotation: padded", PK_CONTEXT | PK_SERIAL_NUMBER | PK_ORIENTATION | PK_ROTATION},
        {"the handle and every item", 0x3FFF},
        {"no handle", PK_STATUS | PK_SERIAL_NUMBER | PK_X},
        {"no handle, orientation", PK_SERIAL_NUMBER | PK_ORIENTATION},
    };
    // Shared by the two data reads, which return the number of packets in the range and store the
    // number copied here. The copied count is passed on only if the range held 3; otherwise -1
    // makes the comparison fail.
    int copied = 0;
    const struct {
        const char* what;
        int packets;
        std::function<int(std::uint8_t*)> read;
    } reads[] = {
        {"WTPacketsGet", 3, [&](std::uint8_t* at) { return _WTPacketsGet(Context(), 3, at); }},
        {"WTPacketsPeek", 3, [&](std::uint8_t* at) { return _WTPacketsPeek(Context(), 3, at); }},
        {"WTDataGet", 3,
         [&](std::uint8_t* at) {
             const UINT oldest = Oldest();
             return _WTDataGet(Context(), oldest, oldest + 2, 3, at, &copied) == 3 ? copied : -1;
         }},
        {"WTDataPeek", 3,
         [&](std::uint8_t* at) {
             const UINT oldest = Oldest();
             return _WTDataPeek(Context(), oldest, oldest + 2, 3, at, &copied) == 3 ? copied : -1;
         }},
        {"WTPacket", 1, [&](std::uint8_t* at) { return _WTPacket(Context(), Oldest(), at); }},
    };
    const HCTX handle = Context();
    for (const auto& layout : layouts) {
        const std::uint32_t wireSize = PacketSizeOf(layout.data, 0);
        const std::uint32_t nativeSize = NativePacketSizeOf(layout.data, 0);
        // For the handle and three words in a 64-bit process: 16 bytes on the wire, 4 of them the
        // handle, leave 12 of items. The native record is 8 + 12 = 20, padded to 24. Without a
        // handle both handle sizes are 0 and the records should match byte for byte.
        const std::uint32_t handleBytes = (layout.data & PK_CONTEXT) != 0 ? sizeof(HCTX) : 0;
        const std::uint32_t wireHandleBytes = (layout.data & PK_CONTEXT) != 0 ? 4 : 0;
        const std::uint32_t items = wireSize - wireHandleBytes;
        UseLayout(layout.data);
        for (const auto& read : reads) {
            SCOPED_TRACE(std::string(layout.what) + ", " + read.what);
            Feed(read.packets);
            // The wire's copy is taken before the read under test, because some of the reads
            // remove the packets they return.
            const Bytes wire = WireRecords(read.packets, wireSize);
            // The buffer has room for exactly the native records and ends at the guarded page, so
            // a single byte too many faults at once. Writes in front of it don't fault and are
            // counted instead.
            GuardedBuffer guard(read.packets * nativeSize);
            std::uint8_t* const buffer = guard.Place(read.packets * nativeSize);
            EXPECT_EQ(read.read(buffer), read.packets);
            EXPECT_EQ(guard.WrittenBefore(buffer), 0u);
            for (int i = 0; i < read.packets; ++i) {
                const std::uint8_t* const record = buffer + i * nativeSize;
                const std::uint8_t* const onTheWire = wire.data() + i * wireSize;
                if (handleBytes != 0) {
                    HCTX context = nullptr;
                    std::memcpy(&context, record, sizeof context);
                    EXPECT_EQ(context, handle) << "packet " << i;
                    // The first four bytes of the handle in memory are its low 32 bits, Windows
                    // being little-endian, so they can be compared directly with the wire's.
                    EXPECT_EQ(std::memcmp(onTheWire, &handle, 4), 0) << "the wire's handle, 32 bits";
                }
                EXPECT_EQ(Bytes(record + handleBytes, record + handleBytes + items),
                          Bytes(onTheWire + wireHandleBytes, onTheWire + wireSize))
                    << "packet " << i << ": its items as they came";
                // What remains after the items must be zero, so no stale bytes reach the
                // application. Where there is no padding, both sides are empty and compare equal.
                EXPECT_EQ(Bytes(record + handleBytes + items, record + nativeSize),
                          Bytes(nativeSize - handleBytes - items, 0))
                    << "packet " << i << ": the padding";
            }
            // The peeks leave their packets queued, and these would otherwise be the oldest ones
            // the next read finds.
            _WTPacketsGet(Context(), 1024, nullptr);  // the next read starts from an empty queue
        }
    }
}

}  // namespace
}  // namespace qor::test
