// The connect's take-over against a process that squats the service's four names and fills the
// control block as it likes, here a thread of the test program itself: the block names this
// process, so the library would take its slot values as handles the service duplicated in. Values
// this process held before it signalled are never adopted, mapped, written or closed; values of
// the wrong kind are refused; handles handed over fresh, as a service hands them, are taken.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "link/control_block.h"
#include "link/shared_memory_client.h"

namespace {

using namespace qor::channel;

constexpr std::uint32_t kAreaSize = 4096;

std::uint32_t Value(HANDLE handle) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)); }

bool IsOpen(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != 0;
}

HANDLE NewEvent() { return CreateEventW(nullptr, FALSE, FALSE, nullptr); }
HANDLE NewSection(DWORD protection = PAGE_READWRITE)
{
    return CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, protection, 0, kAreaSize, nullptr);
}

// Two handles of a kind, held before the client signals.
struct HeldPair {
    HANDLE first;
    HANDLE second;
};

// A new object made by `make` under the value of one of `gone`, which it closes first: as when
// another thread of the application closes a handle while the service duplicates its own into
// the application. Two, since the client may open a handle of its own in between (its wait for
// the ready event takes one). Null when the system hands neither value to anything made here.
HANDLE InTheValueOf(const HeldPair& gone, HANDLE (*make)())
{
    CloseHandle(gone.first);
    CloseHandle(gone.second);
    std::vector<HANDLE> others;
    HANDLE made = make();
    while (made && made != gone.first && made != gone.second && others.size() < 1024) {
        others.push_back(made);
        made = make();
    }
    for (HANDLE other : others)
        CloseHandle(other);
    return made == gone.first || made == gone.second ? made : nullptr;
}

HANDLE NewMutex() { return CreateMutexW(nullptr, FALSE, nullptr); }

// The six slot values, in the order of kHandleSlots.
using SlotValues = std::array<HANDLE, 6>;

// The four named objects, made first by the test. Each connect is answered once: when the request
// event is set, `fill` gives the slot values (called on the squatter's thread, after the client
// listed its handles) and the block is completed naming this process, or left without its size.
class Squatter {
public:
    Squatter()
    {
        m_mutex = CreateMutexA(nullptr, FALSE, ObjectName(NamedObject::Mutex));
        m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kControlBlockSize,
                                       ObjectName(NamedObject::ControlBlock));
        m_ready = CreateEventA(nullptr, FALSE, FALSE, ObjectName(NamedObject::ReadyEvent));
        m_request = CreateEventA(nullptr, FALSE, FALSE, ObjectName(NamedObject::RequestEvent));
        m_block = static_cast<std::uint8_t*>(MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        MakeEmpty(Block());
    }
    ~Squatter()
    {
        UnmapViewOfFile(m_block);
        for (HANDLE handle : {m_mutex, m_mapping, m_ready, m_request})
            CloseHandle(handle);
    }

    // Connects a client whose take-over meets the block; answers what TakeOverHandles answered.
    bool Connect(CSharedMemoryClient& client, std::function<SlotValues()> fill, bool complete)
    {
        std::thread answer([&] {
            if (WaitForSingleObject(m_request, INFINITE) != WAIT_OBJECT_0)
                return;
            const SlotValues values = fill();
            SetField32(Block(), kProcessIdOffset, GetCurrentProcessId());
            SetSlot(Block(), kConnectionOffset, 7);
            for (std::size_t i = 0; i < values.size(); ++i)
                SetSlot(Block(), kHandleSlots[i], Value(values[i]));
            SetField32(Block(), kDataSizeOffset, complete ? kAreaSize : 0);
            SetEvent(m_ready);
        });
        const bool connected = client.ClaimControlBlock(INFINITE) == kGateAcquired &&
                               client.SignalRequest() && client.WaitForReady(INFINITE) == kGateAcquired;
        answer.join();
        return connected && client.TakeOverHandles();
    }

private:
    std::span<std::uint8_t, kControlBlockSize> Block() { return std::span<std::uint8_t, kControlBlockSize>(m_block, kControlBlockSize); }

    HANDLE m_mutex = nullptr;
    HANDLE m_mapping = nullptr;
    HANDLE m_ready = nullptr;
    HANDLE m_request = nullptr;
    std::uint8_t* m_block = nullptr;
};

class TakeOver : public ::testing::Test {
protected:
    Squatter m_squatter;
};

// The application's own objects, of the kinds the block wants and of others.
struct OwnObjects {
    OwnObjects()
    {
        for (HANDLE& event : events)
            event = NewEvent();
        section = NewSection();
        view = static_cast<std::uint8_t*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        std::memset(view, 0x5A, kAreaSize);
        wchar_t folder[MAX_PATH] = {}, path[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        GetTempFileNameW(folder, L"tko", 0, path);
        file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        mutex = CreateMutexW(nullptr, FALSE, nullptr);
        thread = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
    }
    ~OwnObjects()
    {
        UnmapViewOfFile(view);
        for (HANDLE handle : All())
            CloseHandle(handle);
    }
    std::array<HANDLE, 9> All() const
    {
        return {events[0], events[1], events[2], events[3], events[4], section, file, mutex, thread};
    }
    bool AllOpen() const
    {
        for (HANDLE handle : All())
            if (!IsOpen(handle))
                return false;
        return true;
    }
    bool SectionUntouched() const
    {
        for (std::uint32_t i = 0; i < kAreaSize; ++i)
            if (view[i] != 0x5A)
                return false;
        return true;
    }

    std::array<HANDLE, 5> events{};
    HANDLE section = nullptr;
    std::uint8_t* view = nullptr;
    HANDLE file = nullptr;
    HANDLE mutex = nullptr;
    HANDLE thread = nullptr;
};

TEST_F(TakeOver, ABlockNamingTheApplicationsOwnHandlesIsRefusedAndClosesNone)
{
    OwnObjects own;
    const auto& e = own.events;
    const struct {
        const char* what;
        SlotValues values;
        bool complete;
    } cases[] = {
        {"its events and its section", {e[0], e[1], e[2], own.section, e[3], e[4]}, true},
        {"its events and its section, no size", {e[0], e[1], e[2], own.section, e[3], e[4]}, false},
        {"its file, mutex and thread", {own.file, own.mutex, own.thread, own.section, own.file, own.mutex}, true},
        {"others of its kinds, no size", {own.thread, own.file, own.mutex, e[0], own.section, own.thread}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CSharedMemoryClient client;
            EXPECT_FALSE(m_squatter.Connect(client, [&] { return c.values; }, c.complete));
            EXPECT_EQ(client.MapDataView(), false) << "nothing to map";
        }
        EXPECT_TRUE(own.AllOpen()) << "the client and its teardown closed none of them";
        EXPECT_TRUE(own.SectionUntouched());
    }
}

TEST_F(TakeOver, FreshHandlesOfTheRightKindsAreTakenAndOfOtherKindsRefused)
{
    // Held before the client signals, closed while the squatter fills the block.
    const HeldPair mutexesBefore{NewMutex(), NewMutex()};
    const HeldPair eventsBefore{NewEvent(), NewEvent()};
    const struct {
        const char* what;
        std::function<SlotValues()> fill;
        bool taken;
        bool mapped;
    } cases[] = {
        {"five events and a section",
         [] { return SlotValues{NewEvent(), NewEvent(), NewEvent(), NewSection(), NewEvent(), NewEvent()}; }, true, true},
        {"an event where the section goes",
         [] { return SlotValues{NewEvent(), NewEvent(), NewEvent(), NewEvent(), NewEvent(), NewEvent()}; }, false, false},
        {"a section where an event goes",
         [] { return SlotValues{NewSection(), NewEvent(), NewEvent(), NewSection(), NewEvent(), NewEvent()}; }, false, false},
        {"one event in two slots",
         [] {
             const HANDLE twice = NewEvent();
             return SlotValues{twice, twice, NewEvent(), NewSection(), NewEvent(), NewEvent()};
         },
         false, false},
        // A value whose handle of another kind went after the listing names the service's event now.
        {"an event under the value of a mutex closed after the listing",
         [&] {
             return SlotValues{InTheValueOf(mutexesBefore, NewEvent), NewEvent(), NewEvent(), NewSection(), NewEvent(), NewEvent()};
         },
         true, true},
        // An event in place of an event of the same access may be the application's own still.
        {"an event under the value of an event closed after the listing",
         [&] {
             return SlotValues{InTheValueOf(eventsBefore, NewEvent), NewEvent(), NewEvent(), NewSection(), NewEvent(), NewEvent()};
         },
         false, false},
        {"a section only reserved",
         [] { return SlotValues{NewEvent(), NewEvent(), NewEvent(), NewSection(PAGE_READWRITE | SEC_RESERVE), NewEvent(), NewEvent()}; },
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSharedMemoryClient client;
        EXPECT_EQ(m_squatter.Connect(client, c.fill, true), c.taken);
        EXPECT_EQ(c.taken && client.MapDataView(), c.mapped);
    }
}

}  // namespace
