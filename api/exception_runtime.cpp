// The C++ runtime's exception set-up, made when the first exception is thrown instead of when the
// DLL loads.
//
// The runtime linked into the DLL would otherwise, at every load, register the DLL's unwind
// tables with its unwinder (whose lock is a semaphore that is never closed) and set aside an
// emergency arena for exceptions (about 19 KiB, with a lock of its own, never freed). An
// application that loads and frees its Wintab library again and again would leak a handle and
// memory each time. Here the unwind tables are registered on the first throw, and exception
// memory comes from the heap, or, when the heap has none, from a few blocks inside the image,
// which go with it. A load in which nothing is thrown (all of normal operation) leaves nothing
// behind; one that threw keeps the unwinder's lock and its thread-local slot.
//
// Linked with --wrap=__register_frame_info and --wrap=__deregister_frame_info, so that the
// start-up code's calls come here.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>

extern "C" {
void __real___register_frame_info(const void* frames, void* object);
void* __real___deregister_frame_info(const void* frames);
}

namespace {

// What the start-up code handed over at load, registered on the first throw.
const void* g_frames = nullptr;
void* g_frameObject = nullptr;
INIT_ONCE g_registration = INIT_ONCE_STATIC_INIT;
std::atomic<bool> g_registered{false};

BOOL CALLBACK RegisterFrames(PINIT_ONCE, PVOID, PVOID*)
{
    if (g_frames && g_frameObject) {
        __real___register_frame_info(g_frames, g_frameObject);
        g_registered = true;
    }
    return TRUE;
}

void RegisterFramesOnce() { InitOnceExecuteOnce(&g_registration, RegisterFrames, nullptr, nullptr); }

// Room for the runtime's private record in front of the thrown object. The runtime finds that
// record at a fixed distance below the object (96 bytes with this compiler); a larger room
// keeps it inside the block and keeps the object as aligned as the block itself.
constexpr std::size_t kHeaderRoom = 128;
// A dependent exception (std::rethrow_exception) is one runtime record (96 bytes here).
constexpr std::size_t kDependentRoom = 128;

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

void __wrap___register_frame_info(const void* frames, void* object)
{
    g_frames = frames;
    g_frameObject = object;
}

void* __wrap___deregister_frame_info(const void* frames)
{
    return g_registered ? __real___deregister_frame_info(frames) : g_frameObject;
}

// Every throw in the DLL, its own and the standard library's, starts here, before any unwinding.
void* __cxa_allocate_exception(std::size_t thrownSize) noexcept
{
    RegisterFramesOnce();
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
    RegisterFramesOnce();
    void* block = Allocate(kDependentRoom);
    std::memset(block, 0, kDependentRoom);
    return block;
}

void __cxa_free_dependent_exception(void* dependent) noexcept { Release(dependent); }

}  // extern "C"
