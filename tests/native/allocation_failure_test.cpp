// What the readers of outside bytes do when memory runs out: every allocation they make is made
// to fail in turn. This program replaces the global allocation functions to do that.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "link/event_packet.h"
#include "link/queue_attachment.h"
#include "settings/settings_archive.h"
#include "settings/settings_containers.h"
#include "tests/native/trace_recorder.h"

namespace {

// Allocations that succeed before one fails; negative: none fails.
long g_allocationsBeforeFailure = -1;

// Arms the countdown for one scope and disarms it on leaving, so that allocations made afterwards,
// gtest's own included, succeed again. With after = 2 the first two allocations pass and take the
// counter to 1 and 0, and the third throws.
struct FailingAllocation {
    explicit FailingAllocation(long after) { g_allocationsBeforeFailure = after; }
    ~FailingAllocation() { g_allocationsBeforeFailure = -1; }
    // The throw leaves the counter at -1, while a countdown that did not reach its failure stays
    // at zero or above. Ask while the object is alive, because the destructor sets -1 as well.
    bool Happened() const { return g_allocationsBeforeFailure < 0; }
};

}  // namespace

void* operator new(std::size_t size)
{
    // Disarming before the throw makes one allocation fail rather than each one from here on, so
    // the code that handles the failure can still allocate.
    if (g_allocationsBeforeFailure == 0) {
        g_allocationsBeforeFailure = -1;
        throw std::bad_alloc();
    }
    if (g_allocationsBeforeFailure > 0)
        --g_allocationsBeforeFailure;
    // malloc may answer null for zero bytes, but operator new must return a non-null pointer, so a
    // request for nothing takes one byte.
    if (void* memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }

// Goes through the throwing form so that nothrow requests count down too and see the failure as
// null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
// The forms of new above take their memory from malloc, so the forms of delete have to end in
// free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace {

TEST(AllocationFailure, UnpackRefusesTheAnswerAndLeavesThePacketAsItWas)
{
    std::vector<std::uint8_t> area(512);
    {
        const std::vector<std::uint8_t> data(48, 0x5A);
        CEventPacket answer;
        answer.AddKey(EObjectIDTablet, "one").AddKey(EObjectIDTransducer, "two").AddKey(EObjectIDControl, "three");
        answer.AddKey(EParameterIDName, 0, 0);
        answer.SetData(48, data.data());
        ASSERT_TRUE(answer.Pack(area.data(), 512, QueueAttach));
    }

    bool failed = false;
    // Moves the failure one allocation further each round and ends with the first round in which
    // Unpack finished before the countdown ran out. The packet is built afresh outside the armed
    // scope, so that the count covers Unpack alone.
    for (long after = 0;; ++after) {
        std::uint8_t callers[40];
        std::memset(callers, 0x11, sizeof callers);
        CEventPacket packet(sizeof callers, callers);
        packet.AddKey(EObjectIDSystem, "mine").AddKey(EParameterIDCount, 0, 0);
        packet.Status = 0x20C;

        std::uint16_t result;
        bool happened;
        {
            FailingAllocation failing(after);
            result = packet.Unpack(area.data(), 512);
            happened = failing.Happened();
        }
        if (!happened) {
            EXPECT_EQ(result, 0);
            EXPECT_STREQ(packet.Keys[2].Text(), "three");
            break;
        }
        failed = true;
        EXPECT_EQ(result, 0xFFFF) << "allocation " << after;
        EXPECT_EQ(packet.Status, 0x20C) << "allocation " << after;
        EXPECT_STREQ(packet.Keys[0].Text(), "mine") << "allocation " << after;
        EXPECT_EQ(packet.Keys[1].Identifier, EParameterIDCount) << "allocation " << after;
        EXPECT_EQ(packet.Keys[2].Identifier, 0) << "allocation " << after;
        EXPECT_EQ(packet.Buffer, callers) << "allocation " << after;
        EXPECT_EQ(callers[0], 0x11) << "allocation " << after;
    }
    // Without this the test would pass even if Unpack allocated nothing and the first round ended
    // the loop.
    EXPECT_TRUE(failed);

    qor::test::ScopedDebugTrace trace;
    // The lines taken here are dropped, because the check below expects exactly one line, from the
    // Unpack that follows.
    qor::test::TakeTraceLines();
    CEventPacket packet;
    {
        FailingAllocation failing(0);
        EXPECT_EQ(packet.Unpack(area.data(), 512), 0xFFFF);
    }
    EXPECT_EQ(qor::test::TakeTraceLines(),
              std::vector<std::string>{"CEventPacket::Unpack: no memory for the answer\r\n"});
}

TEST(AllocationFailure, TheArchiveReaderAnswersEmpty)
{
    auto map = std::make_shared<CSettingsMap>();
    map->SetObjectForKey("HWND", std::make_shared<CSettingsInteger>(42));
    // The nested array with its long text and 100 bytes makes the reader allocate inside an inner
    // container as well as at the top.
    auto list = std::make_shared<CSettingsArray>();
    list->AddObject(std::make_shared<CSettingsString>("a text longer than any short-string buffer"));
    list->AddObject(std::make_shared<CSettingsBytes>(std::vector<std::uint8_t>(100, 1)));
    map->SetObjectForKey("list", list);
    std::vector<std::uint8_t> archive;
    map->WriteToASN1Binary(archive);

    bool failed = false;
    // The same sweep as for Unpack: a failed round must give a null tree rather than a partial
    // one, and the first round without a failure must rebuild a tree equal to the map.
    for (long after = 0;; ++after) {
        std::shared_ptr<CSettingsObject> tree;
        bool happened;
        {
            FailingAllocation failing(after);
            tree = qor::ReadFromASN1Binary(archive);
            happened = failing.Happened();
        }
        if (!happened) {
            EXPECT_TRUE(map->IsEqual(tree));
            break;
        }
        failed = true;
        EXPECT_EQ(tree, nullptr) << "allocation " << after;
    }
    EXPECT_TRUE(failed);
}

}  // namespace
