// The entry point. Loading reads the diagnostic switches and remembers the module; nothing here
// contacts the tablet service, starts a thread or opens the channel (the first request does).
// Unloading stops the relay thread and closes the channel.
#include <windows.h>

#include "api/call_frame.h"
#include "api/module_instance.h"
#include "diag/dump.h"
#include "diag/trace.h"
#include "diag/trace_output.h"
#include "link/registry.h"
#include "link/request_path.h"

namespace qor {
namespace {
HINSTANCE g_moduleInstance = nullptr;

void OnProcessAttach(HINSTANCE instance)
{
    g_moduleInstance = instance;
    SetDebugTraceOn(ReadRegistryDword(L"TraceToDebugOut", 0) != 0);
    ConfigureTraceFile(ReadRegistryString(L"TraceFileName", L""));
    SetCallResultTraceOn(ReadRegistryDword(L"SendDebugReport", 0) != 0);
    SetDumpFileName(ReadRegistryString(L"LogDataFile", L""));
}

}  // namespace

HINSTANCE ModuleInstance() { return g_moduleInstance; }

}  // namespace qor

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    // Attach cannot fail: every setting has its default, and nothing may escape to the loader.
    try {
        if (reason == DLL_PROCESS_ATTACH)
            qor::OnProcessAttach(instance);
        else if (reason == DLL_PROCESS_DETACH)
            ShutdownServiceLink();
    } catch (...) {
    }
    return TRUE;
}
