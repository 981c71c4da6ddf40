// The channel's signals, on real events and a real mapping: which wait answers what.
#include <windows.h>

#include <gtest/gtest.h>

#include "link/shared_memory_instance.h"

namespace {

using namespace qor::channel;

// An instance wired to events and a mapping made here, as a completed handshake leaves it.
class WiredInstance : public CSharedMemoryInstance {
public:
    explicit WiredInstance(uint32_t statedSize = 4096, DWORD protection = PAGE_READWRITE)
    {
        SetField32(m_block, kProcessIdOffset, GetCurrentProcessId());
        SetSlot(m_block, kConnectionOffset, 1);
        for (uint32_t slot : kEventSlots)
            SetSlot(m_block, slot, Value(CreateEventW(nullptr, FALSE, FALSE, nullptr)));
        SetSlot(m_block, kDataMappingOffset,
                Value(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, protection, 0, 4096, nullptr)));
        SetField32(m_block, kDataSizeOffset, statedSize);
    }
    HANDLE Event(uint32_t slot) const { return Handle(slot); }
    bool Complete() const { return IsComplete(m_block); }

private:
    // Windows handles carry at most 32 significant bits, also in a 64-bit process, so the cut to
    // the block's 32-bit slots loses nothing.
    static uint32_t Value(HANDLE handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }
};

TEST(SharedMemoryInstance, ReadAnswersByTheFirstSignalledObject)
{
    WiredInstance channel;
    HANDLE extra = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // With a wait of 0 the call returns at once, so no test here hangs when a signal is absent.
    EXPECT_EQ(channel.Read(0, nullptr), kChannelTimeout);
    SetEvent(channel.Event(kAnswerReadyOffset));
    EXPECT_EQ(channel.Read(0, nullptr), kChannelAnswer);
    SetEvent(extra);
    EXPECT_EQ(channel.Read(0, extra), kChannelExtra);
    // Closed wins even when an answer is ready too.
    SetEvent(channel.Event(kAnswerReadyOffset));
    SetEvent(channel.Event(kClosedOffset));
    EXPECT_EQ(channel.Read(0, nullptr), kChannelClosed);
    // The read before took only the closed signal, which reset itself. The answer's event was left
    // set, so this second read still finds it.
    EXPECT_EQ(channel.Read(0, nullptr), kChannelAnswer);
    CloseHandle(extra);
}

TEST(SharedMemoryInstance, WaitTellsOwnRequestsFromTheServiceAndTheQuitEvent)
{
    WiredInstance channel;
    // Manual-reset, unlike the channel's events: it stays signalled after the wait that reports
    // it, until ResetEvent below clears it for the next steps.
    HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(channel.Wait(quit, 0), kChannelTimeout);
    SetEvent(quit);
    EXPECT_EQ(channel.Wait(quit, 0), kChannelExtra);
    ResetEvent(quit);
    SetEvent(channel.Event(kServiceRequestOffset));
    EXPECT_EQ(channel.Wait(quit, 0), kChannelOtherRequest);
    channel.Request();
    EXPECT_EQ(channel.Wait(quit, 0), kChannelOwnRequest);
    SetEvent(channel.Event(kClosedOffset));
    EXPECT_EQ(channel.Wait(quit, 0), kChannelClosed);
    CloseHandle(quit);
}

TEST(SharedMemoryInstance, WriteSignalsTheServiceSideOnly)
{
    WiredInstance channel;
    channel.Write();
    // This wait also clears the event, so the second Write below starts from an unsignalled one
    // and the last check sees only what UnWrite left.
    EXPECT_EQ(WaitForSingleObject(channel.Event(kRequestWrittenOffset), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(channel.Event(kAnswerReadyOffset), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    channel.Write();
    channel.UnWrite();
    EXPECT_EQ(WaitForSingleObject(channel.Event(kRequestWrittenOffset), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(SharedMemoryInstance, AnAreaSmallerThanTheBlockStatesIsRefused)
{
    const struct {
        uint32_t stated;
        bool mapped;
    } cases[] = {{1024, true}, {4096, true}, {4097, false}, {1u << 20, false}};
    for (const auto& c : cases) {
        WiredInstance channel(c.stated);  // a section of one page
        EXPECT_EQ(channel.MapDataView(), c.mapped) << c.stated;
        EXPECT_EQ(channel.DataSize(), c.mapped ? c.stated : 0u) << c.stated;
    }
}

// Its pages would fault on the first exchange.
TEST(SharedMemoryInstance, AnAreaThatIsNotCommittedAndWritableIsRefused)
{
    for (const DWORD protection : {DWORD{PAGE_READWRITE | SEC_RESERVE}, DWORD{PAGE_READONLY}}) {
        WiredInstance channel(4096, protection);
        EXPECT_FALSE(channel.MapDataView()) << std::hex << protection;
        EXPECT_EQ(channel.DataView(), nullptr);
    }
}

TEST(SharedMemoryInstance, CloseSignalsClosedAndForgetsTheConnection)
{
    WiredInstance channel;
    ASSERT_TRUE(channel.Complete());
    ASSERT_TRUE(channel.MapDataView());
    HANDLE closed = nullptr;
    // Taken before Close, because afterwards the block no longer holds the event's handle. The
    // duplicate refers to the same event, so the signal can still be seen through it.
    DuplicateHandle(GetCurrentProcess(), channel.Event(kClosedOffset), GetCurrentProcess(), &closed, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    channel.Close();
    EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(channel.Complete());
    EXPECT_EQ(channel.DataView(), nullptr);
    EXPECT_EQ(channel.DataSize(), 0u);
    CloseHandle(closed);
}

}  // namespace
