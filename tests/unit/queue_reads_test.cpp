// The queue operations against the service core's own queues: which packets each read brings
// and which it leaves, WTPacket's drop of older packets, serials across the wrap, bounds, size and
// overflow, and two threads reading one queue at once.
#include <windows.h>

#include <algorithm>
#include <thread>

#include "link/image_bytes.h"
#include "ops/operations.h"
#include "tests/unit/queue_context.h"

namespace qor::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using service::Fault;

// Buffers are filled with this byte before a read, so a byte that still holds it afterwards was
// not written by the call.
constexpr std::uint8_t kUntouched = 0xEE;
// The bit of pkStatus that marks a loss. pkStatus is the first field of a packet, so it is read at
// offset 0 of each 12-byte record.
constexpr UINT kTpsQueueErr = 0x02;

class QueueReads : public QueueTest {
protected:
    // What the queue holds, oldest first, left as it was.
    Serials Queued()
    {
        // Room for 1024 packets, the largest queue size these tests set, so the peek is never cut
        // short by its own limit.
        Bytes packets(1024 * kQueuePacketSize);
        // The peek fills the buffer while the arguments are evaluated. This works because
        // SerialsOf takes the buffer by reference and reads it only afterwards.
        return SerialsOf(packets, _WTPacketsPeek(Context(), 1024, packets.data()));
    }
    // Serials up to 0x7FFF go by: the queue's packets start at `first`.
    void SkipSerialsTo(std::uint32_t first)
    {
        // A full batch of 1024 must fit, or readings would be lost and the count below would be
        // short. Setting another size also empties the queue, so this must come before any
        // feeding.
        ASSERT_TRUE(_WTQueueSizeSet(Context(), 1024));
        // Assumes that no reading was fed before, so serials start at 1. For 0x7FFD there are
        // 32764 serials to skip: 31 batches of 1024 and one of 1020.
        for (std::uint32_t next = 1; next < first;) {
            const int batch = static_cast<int>(std::min<std::uint32_t>(first - next, 1024));
            Feed(batch);
            // A null buffer drops packets without copying them. A count equal to the batch shows
            // that no reading was lost and that next still matches the coming serial.
            ASSERT_EQ(_WTPacketsGet(Context(), batch, nullptr), batch);
            next += static_cast<std::uint32_t>(batch);
        }
    }
};

TEST_F(QueueReads, ReadsByCountTakeOutOrLeaveTheOldest)
{
    Feed(5);
    Bytes packets(8 * kQueuePacketSize, kUntouched);
    EXPECT_EQ(_WTPacketsPeek(Context(), 2, packets.data()), 2);
    EXPECT_EQ(SerialsOf(packets, 2), (Serials{1, 2}));
    // Two packets were asked for, so the third slot must stay as it was filled.
    EXPECT_EQ(packets[2 * kQueuePacketSize], kUntouched);
    EXPECT_EQ(_WTPacketsGet(Context(), 3, packets.data()), 3);
    EXPECT_EQ(SerialsOf(packets, 3), (Serials{1, 2, 3}));
    EXPECT_EQ(Queued(), (Serials{4, 5}));
    // Asking for more than is queued is no failure: the call brings the 2 that are left and
    // returns that number.
    EXPECT_EQ(_WTPacketsGet(Context(), 8, packets.data()), 2);
    EXPECT_EQ(SerialsOf(packets, 2), (Serials{4, 5}));
    EXPECT_EQ(_WTPacketsGet(Context(), 8, packets.data()), 0) << "an empty queue";

    // Serials go on from the last reading, not from the emptied queue: these are 6 to 10, and
    // dropping three leaves 9 and 10.
    Feed(5);
    EXPECT_EQ(_WTPacketsGet(Context(), 3, nullptr), 3) << "dropped";
    EXPECT_EQ(Queued(), (Serials{9, 10}));
    EXPECT_EQ(_WTPacketsGet(Context(), 5, nullptr), 2);
}

TEST_F(QueueReads, RangeReadsCountWhatTheyFoundAndCopyWhatFits)
{
    Feed(6);
    Bytes packets(8 * kQueuePacketSize, kUntouched);
    int copied = -1;
    EXPECT_EQ(_WTDataPeek(Context(), 2, 4, 8, packets.data(), &copied), 3);
    EXPECT_EQ(copied, 3);
    EXPECT_EQ(SerialsOf(packets, 3), (Serials{2, 3, 4}));
    EXPECT_EQ(Queued(), SerialRun(1, 6));

    // The result counts the packets in the range, here 2, 3 and 4, while copied counts those that
    // fitted. Only the copied ones leave the queue, so 4 can still be read.
    EXPECT_EQ(_WTDataGet(Context(), 2, 4, 2, packets.data(), &copied), 3) << "found";
    EXPECT_EQ(copied, 2);
    EXPECT_EQ(SerialsOf(packets, 2), (Serials{2, 3}));
    EXPECT_EQ(Queued(), (Serials{1, 4, 5, 6}));

    EXPECT_EQ(_WTDataGet(Context(), 7, 9, 8, packets.data(), &copied), 0);
    EXPECT_EQ(copied, 0);
    // With room for no packet the call only counts. The range spans the whole serial space, so it
    // finds all 4, and since nothing is copied nothing is removed.
    EXPECT_EQ(_WTDataGet(Context(), 0, 0x7FFF, 0, packets.data(), &copied), 4) << "a count without a copy";
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(Queued(), (Serials{1, 4, 5, 6}));
}

TEST_F(QueueReads, WTPacketTakesItsPacketAndDropsEveryOlderOne)
{
    Feed(6);
    Bytes packet(kQueuePacketSize, kUntouched);
    // The operation is a read of one serial followed by a drop up to that serial, which is why 1
    // and 2 go along with 3.
    EXPECT_TRUE(_WTPacket(Context(), 3, packet.data()));
    EXPECT_EQ(SerialsOf(packet, 1), Serials{3});
    EXPECT_EQ(Queued(), (Serials{4, 5, 6}));

    std::fill(packet.begin(), packet.end(), kUntouched);
    // Serial 2 is gone, so the read finds nothing and the buffer stays untouched. The drop that
    // follows has nothing older than 2 to remove.
    EXPECT_FALSE(_WTPacket(Context(), 2, packet.data())) << "read out already";
    EXPECT_EQ(packet, Bytes(kQueuePacketSize, kUntouched));
    EXPECT_EQ(Queued(), (Serials{4, 5, 6}));

    EXPECT_TRUE(_WTPacket(Context(), 5, nullptr)) << "dropped up to a queued serial";
    EXPECT_EQ(Queued(), Serials{6});
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"_WTPacket - Receive buffer null while serial requested\r\n"});

    Feed(2);
    // The queue holds 6, 7 and 8, all older than 12. The call reports failure because 12 is not
    // queued, yet the drop still empties the queue.
    EXPECT_FALSE(_WTPacket(Context(), 12, nullptr)) << "a serial still to come";
    EXPECT_EQ(Queued(), Serials{});

    // A failed read drops all the same.
    Feed(3);
    // The queue holds 9, 10 and 11. The read and the drop share this parameter, so Times(1) fails
    // the read alone; the drop then goes through and takes 9 and 10.
    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDQueue).Times(1));
    EXPECT_FALSE(_WTPacket(Context(), 10, packet.data()));
    EXPECT_EQ(Queued(), Serials{11});
}

TEST_F(QueueReads, SerialsCarryOnAcrossTheWrap)
{
    SkipSerialsTo(0x7FFD);
    Feed(6);
    // Serial 0 is skipped at the wrap: 0x7FFF is followed by 1.
    ASSERT_EQ(Queued(), (Serials{0x7FFD, 0x7FFE, 0x7FFF, 1, 2, 3}));
    UINT oldest = 0, newest = 0;
    // Oldest and newest follow queue order, so after a wrap the oldest may be the larger number.
    // Code that takes newest minus oldest as a packet count would go wrong here.
    ASSERT_TRUE(_WTQueuePacketsEx(Context(), &oldest, &newest));
    EXPECT_EQ(oldest, 0x7FFDu);
    EXPECT_EQ(newest, 3u);

    Bytes packets(8 * kQueuePacketSize);
    int copied = 0;
    EXPECT_EQ(_WTDataPeek(Context(), 1, 2, 8, packets.data(), &copied), 2);
    EXPECT_EQ(SerialsOf(packets, copied), (Serials{1, 2}));
    EXPECT_EQ(_WTDataGet(Context(), 0x7FFE, 0xFFFF, 8, packets.data(), &copied), 2) << "the end forced to 0x7FFF";
    EXPECT_EQ(SerialsOf(packets, copied), (Serials{0x7FFE, 0x7FFF}));
    EXPECT_EQ(Queued(), (Serials{0x7FFD, 1, 2, 3}));

    // 0x7FFD was left by the range read above and stands before 1 in the queue, so the drop up to
    // 1 removes it as well.
    EXPECT_TRUE(_WTPacket(Context(), 1, packets.data())) << "older by serial order, though smaller";
    EXPECT_EQ(Queued(), (Serials{2, 3}));
}

TEST_F(QueueReads, BoundsOfAnEmptyAndOfAFullQueue)
{
    // 77 is no bound this queue could report, so it shows that a failed call leaves both outputs
    // alone.
    UINT oldest = 77, newest = 77;
    EXPECT_FALSE(_WTQueuePacketsEx(Context(), &oldest, &newest));
    EXPECT_EQ(oldest, 77u);
    EXPECT_EQ(newest, 77u);
    EXPECT_EQ(TakeTraceLines(), std::vector<std::string>{"SimpleTAAEventCall - ActualTAAEventCall failed (95)\r\n"})
        << "the empty queue's status 523 is not the operation's to trace";

    Feed(12);  // the queue takes 8
    // Overflow loses the new readings and not the queued ones: 9 to 12 are gone and the newest
    // stays 8.
    ASSERT_TRUE(_WTQueuePacketsEx(Context(), &oldest, &newest));
    EXPECT_EQ(oldest, 1u);
    EXPECT_EQ(newest, 8u);

    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDMinMax).Times(1));
    EXPECT_FALSE(_WTQueuePacketsEx(Context(), &oldest, &newest));
    EXPECT_EQ(TakeTraceLines().back(), "SimpleTAAEventCall failed (EParameterIDMinMax,Get)\r\n");
}

TEST_F(QueueReads, ASmallQueueOverflowsIntoTheQueueErrorAndKeepsItsPacketsWhole)
{
    ASSERT_TRUE(_WTQueueSizeSet(Context(), 4));
    EXPECT_EQ(_WTQueueSizeGet(Context()), 4);
    Feed(7);
    Bytes packets(8 * kQueuePacketSize, kUntouched);
    ASSERT_EQ(_WTPacketsGet(Context(), 8, packets.data()), 4);
    EXPECT_EQ(SerialsOf(packets, 4), SerialRun(1, 4));
    // The packets queued before the overflow carry no error bit, since the loss came after them.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(ReadLe<std::uint32_t>(std::span<const std::uint8_t>(packets), i * kQueuePacketSize).value() & kTpsQueueErr, 0u);
    EXPECT_EQ(packets[4 * kQueuePacketSize], kUntouched);

    Feed(2);  // 5 to 7 were lost
    ASSERT_EQ(_WTPacketsGet(Context(), 8, packets.data()), 2);
    EXPECT_EQ(SerialsOf(packets, 2), (Serials{8, 9}));
    // The loss shows on the first packet queued after it, serial 8. Serial 9 follows without a gap
    // and has the bit clear.
    EXPECT_EQ(ReadLe<std::uint32_t>(std::span<const std::uint8_t>(packets), 0).value() & kTpsQueueErr, kTpsQueueErr);
    EXPECT_EQ(ReadLe<std::uint32_t>(std::span<const std::uint8_t>(packets), kQueuePacketSize).value() & kTpsQueueErr, 0u);
}

TEST_F(QueueReads, TheQueueSizeIsTheServicesAndSetOnlyWithinItsRange)
{
    EXPECT_EQ(_WTQueueSizeGet(Context()), 8);
    Feed(3);
    EXPECT_TRUE(_WTQueueSizeSet(Context(), 300));
    EXPECT_EQ(_WTQueueSizeGet(Context()), 300);
    EXPECT_EQ(Queued(), Serials{}) << "a queue of another size starts empty";
    // Zero passes the library's own limits, which refuse only negative sizes and those above
    // 32767, so the request is sent and the service turns it down. The earlier size stays.
    EXPECT_FALSE(_WTQueueSizeSet(Context(), 0)) << "the service's refusal";
    EXPECT_EQ(_WTQueueSizeGet(Context()), 300);
    EXPECT_EQ(TakeTraceLines(), (std::vector<std::string>{
                                    "_WTQueueSizeSet - EParameterIDRange,Set Success (300)\r\n",
                                    "SimpleTAAEventCall - ActualTAAEventCall failed (87)\r\n",
                                    "SimpleTAAEventCall failed (EParameterIDRange,Set) (0)\r\n",
                                }));

    Service().Faults().Add(Fault::Status(0x801).ForParameter(EParameterIDRange).Times(1));
    // A failed query answers 0, which is not a size the service accepts, so a caller can tell it
    // from a real one.
    EXPECT_EQ(_WTQueueSizeGet(Context()), 0);
    EXPECT_EQ(TakeTraceLines().back(), "SimpleTAAEventCall failed (EParameterIDRange,Get)\r\n");
}

TEST_F(QueueReads, AQueueSizeOfFFFFReadsAsMinusOne)
{
    // The answer's two bytes are taken as a signed 16-bit number, so FF FF gives -1 and not 65535.
    UseAnswers([](const service::Request&) { return service::Answer{0, {0xFF, 0xFF}, {}}; });
    EXPECT_EQ(_WTQueueSizeGet(Context()), -1);
}

TEST_F(QueueReads, TwoThreadsReadingOneQueueGetEveryPacketExactlyOnce)
{
    constexpr int kPackets = 1000;
    // All 1000 packets must fit before the readers start; a smaller queue would lose some and the
    // final comparison would fail.
    ASSERT_TRUE(_WTQueueSizeSet(Context(), 1024));
    Feed(kPackets);
    // Both readers wait for one event, so that their reads overlap.
    const HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(start, nullptr);
    // Each thread appends to a vector of its own, so the test needs no lock that could serialise
    // the reads.
    Serials got[2];
    const auto reader = [&](Serials& serials) {
        WaitForSingleObject(start, INFINITE);
        Bytes packets(7 * kQueuePacketSize);
        // Nothing is fed while the threads run, so a result of 0 means the queue is drained. 1000
        // is not a multiple of 7, so a short read occurs too.
        for (int n; (n = _WTPacketsGet(Context(), 7, packets.data())) > 0;) {
            const Serials some = SerialsOf(packets, n);
            serials.insert(serials.end(), some.begin(), some.end());
        }
    };
    // No ASSERT stands between here and the joins: it would return from the test and destroy a
    // joinable thread, which ends the program.
    std::thread first(reader, std::ref(got[0]));
    std::thread second(reader, std::ref(got[1]));
    // The event is manual-reset, so one signal releases both threads. With an auto-reset event one
    // of them would wait forever and its join would hang.
    SetEvent(start);
    first.join();
    second.join();
    CloseHandle(start);
    for (const Serials& serials : got)
        EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end())) << "each thread sees the queue's order";
    Serials all = got[0];
    all.insert(all.end(), got[1].begin(), got[1].end());
    std::sort(all.begin(), all.end());
    // Comparing the sorted union with the full run catches both a lost packet and one delivered
    // twice.
    EXPECT_EQ(all, SerialRun(1, kPackets));
}

}  // namespace
}  // namespace qor::test
