// The unwind tables of a 32-bit DLL, registered on the first throw instead of at load.
//
// At every load the start-up code would hand the DLL's tables to the unwinder, whose lock is a
// semaphore that is never closed: an application that loads and frees its Wintab library again
// and again would leak a handle each time. Linked with --wrap=__register_frame_info and
// --wrap=__deregister_frame_info, so that the start-up code's calls come here; a load in which
// nothing is thrown registers nothing.
#include "api/frame_registration.h"

#include <windows.h>

#include <atomic>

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

}  // namespace

void RegisterUnwindTablesOnce() { InitOnceExecuteOnce(&g_registration, RegisterFrames, nullptr, nullptr); }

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

}  // extern "C"
