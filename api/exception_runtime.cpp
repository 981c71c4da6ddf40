// The C++ runtime's exception memory, set up when the first exception is thrown instead of when
// the DLL loads.
//
// The runtime linked into the DLL would otherwise set aside, at every load, an emergency arena
// for exceptions (about 19 KiB, with a lock of its own, never freed): an application that loads
// and frees its Wintab library again and again would leak memory and a handle each time. Here
// exception memory comes from the heap, or, when the heap has none, from a few blocks inside the
// image, which go with it. On x86 the unwind tables are registered on the first throw too
// (frame_registration.cpp). A load in which nothing is thrown (all of normal operation) leaves
// nothing behind; one that threw keeps the unwinder's lock and its thread-local slot.
#include <unwind.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "api/frame_registration.h"

namespace {

// Room for the runtime's private record in front of the thrown object. The runtime finds that
// record at a fixed distance below the object: a few pointers and counters, then the unwinder's
// own header. A room of whole 16-byte steps keeps the object as aligned as the block itself. A
// dependent exception (std::rethrow_exception) is a block of one such record alone.
#if defined(__x86_64__)
// SEH unwinder: a 64-byte header; the record is 160 bytes, a dependent one 144.
constexpr std::size_t kUnwindHeaderSize = 64;
constexpr std::size_t kHeaderRoom = 160;
constexpr std::size_t kDependentRoom = 160;
#else
// DWARF unwinder: a 32-byte header; the record is 96 bytes, a dependent one 80.
constexpr std::size_t kUnwindHeaderSize = 32;
constexpr std::size_t kHeaderRoom = 128;
constexpr std::size_t kDependentRoom = 128;
#endif
// The records' sizes follow the unwinder's header: another one needs them measured again.
static_assert(sizeof(_Unwind_Exception) == kUnwindHeaderSize);
static_assert(kHeaderRoom % 16 == 0 && kDependentRoom % 16 == 0);

// Enough for std::bad_alloc and the library's own exceptions when the heap is exhausted.
constexpr std::size_t kReserveBlocks = 4;
constexpr std::size_t kReserveBlockSize = 512;
alignas(16) unsigned char g_reserve[kReserveBlocks][kReserveBlockSize];
std::atomic<bool> g_reserveTaken[kReserveBlocks];

void* Allocate(std::size_t size) noexcept
{
    if (void* block = std::malloc(size))
        return block;
    if (size <= kReserveBlockSize) {
        for (std::size_t i = 0; i < kReserveBlocks; ++i) {
            if (!g_reserveTaken[i].exchange(true))
                return g_reserve[i];
        }
    }
    std::terminate();
}

void Release(void* block) noexcept
{
    auto* bytes = static_cast<unsigned char*>(block);
    if (bytes >= &g_reserve[0][0] && bytes < &g_reserve[0][0] + sizeof g_reserve) {
        g_reserveTaken[static_cast<std::size_t>(bytes - &g_reserve[0][0]) / kReserveBlockSize] = false;
        return;
    }
    std::free(block);
}

}  // namespace

extern "C" {

// Every throw in the DLL, its own and the standard library's, starts here, before any unwinding.
void* __cxa_allocate_exception(std::size_t thrownSize) noexcept
{
    RegisterUnwindTablesOnce();
    if (thrownSize > static_cast<std::size_t>(-1) - kHeaderRoom)
        std::terminate();
    auto* block = static_cast<unsigned char*>(Allocate(thrownSize + kHeaderRoom));
    std::memset(block, 0, kHeaderRoom);
    return block + kHeaderRoom;
}

void __cxa_free_exception(void* thrownObject) noexcept
{
    Release(static_cast<unsigned char*>(thrownObject) - kHeaderRoom);
}

void* __cxa_allocate_dependent_exception() noexcept
{
    RegisterUnwindTablesOnce();
    void* block = Allocate(kDependentRoom);
    std::memset(block, 0, kDependentRoom);
    return block;
}

void __cxa_free_dependent_exception(void* dependent) noexcept { Release(dependent); }

}  // extern "C"
