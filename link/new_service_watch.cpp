#include "link/new_service_watch.h"

#include <windows.h>

#include <atomic>

#include "link/control_block.h"
#include "link/library_thread.h"
#include "link/relay_hooks.h"
#include "link/request_path.h"

namespace {

// How often the watch looks for a new service's named objects: a service announces itself by no
// event a client could wait on.
constexpr DWORD kWatchSlice = 100;

std::atomic<bool> g_watching{false};

bool ServiceObjectsExist()
{
    const HANDLE gate = OpenMutexA(SYNCHRONIZE, FALSE, qor::channel::ObjectName(qor::channel::NamedObject::Mutex));
    if (!gate)
        return false;
    CloseHandle(gate);
    return true;
}

// Contexts wait while no channel is in place, or only one its service has closed.
bool ContextsWaitOnNoChannel() { return ContextsWaitForService() && ChannelGenerationHint() == 0; }

// Until the contexts live on a new service or the application holds none any more. A request of
// the application may get there first: the recovery then finds the contexts at home.
void WatchUntilRecovered()
{
    for (;;) {
        Sleep(kWatchSlice);
        if (!ContextsWaitForService())
            return;
        if (ServiceObjectsExist() && RecoverContextsOnNewService())
            return;
    }
}

DWORD WINAPI WatchThread(LPVOID)
{
    try {
        for (;;) {
            WatchUntilRecovered();
            g_watching = false;
            // A service that ended while this thread was on its way out found the watch taken.
            if (!ContextsWaitOnNoChannel() || g_watching.exchange(true))
                break;
        }
    } catch (...) {
        g_watching = false;
    }
    EndLibraryThread();
}

}  // namespace

void WatchForNewService()
{
    if (!ContextsWaitForService() || g_watching.exchange(true))
        return;
    const HANDLE thread = StartLibraryThread(WatchThread, nullptr);
    if (!thread) {
        g_watching = false;
        return;
    }
    CloseHandle(thread);
}
