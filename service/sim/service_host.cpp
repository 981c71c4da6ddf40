/*
 * Runs the tablet service as a Windows service. RunUnderServiceManager fills g_host and gives its
 * thread to the dispatcher, which has ServiceMain run on another one. ServiceMain announces its
 * states through Report and waits on the stop event that OnControl sets; its exit code comes back
 * through g_host.
 */
#include "service/sim/service_host.h"

#include <windows.h>

#include <cstdio>

#include "service/sim/log_file.h"
#include "service/win_handles.h"

namespace qor::sim {
namespace {

// The service control manager calls back without a context of ours.
struct Host {
    const SimOptions* options = nullptr;
    SERVICE_STATUS_HANDLE status = nullptr;
    service::UniqueHandle stop;
    int exitCode = 0;
};
Host g_host;

// Writable, because the service table takes a non-const string.
char g_serviceName[] = "OTabletServiceQor";
static_assert(sizeof g_serviceName == sizeof kWindowsServiceName);

void Report(DWORD state, DWORD serviceExitCode = 0)
{
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    // Stop and shutdown are accepted only while running, so they are not sent while ServiceMain is
    // still setting up.
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    // Windows reads the service's own code only when the general one is
    // ERROR_SERVICE_SPECIFIC_ERROR.
    status.dwWin32ExitCode = serviceExitCode != 0 ? ERROR_SERVICE_SPECIFIC_ERROR : NO_ERROR;
    status.dwServiceSpecificExitCode = serviceExitCode;
    status.dwWaitHint = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING ? 5000 : 0;
    SetServiceStatus(g_host.status, &status);
}

DWORD WINAPI OnControl(DWORD control, DWORD, LPVOID, LPVOID)
{
    switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        Report(SERVICE_STOP_PENDING);
        // The handler just signals and returns quickly; the stopping itself is left to
        // ServiceMain.
        SetEvent(g_host.stop.Get());
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI ServiceMain(DWORD, LPSTR*)
{
    g_host.status = RegisterServiceCtrlHandlerExA(g_serviceName, OnControl, nullptr);
    // Without a status handle no state can be reported, so the exit code has to carry the failure.
    if (g_host.status == nullptr) {
        g_host.exitCode = 1;
        return;
    }
    Report(SERVICE_START_PENDING);
    service::TabletService service(g_host.options->service, MakeModel(*g_host.options));
    // An empty path means no log was asked for and counts as success.
    const bool logging = g_host.options->logFile.empty() || WriteLogLinesTo(g_host.options->logFile, service.Log());
    if (!logging || service.Start() != service::StartResult::Started) {
        g_host.exitCode = 1;
        Report(SERVICE_STOPPED, 1);
        return;
    }
    Report(SERVICE_RUNNING);
    WaitForSingleObject(g_host.stop.Get(), INFINITE);
    service.Stop();
    Report(SERVICE_STOPPED);
}

}  // namespace

int RunUnderServiceManager(const SimOptions& options)
{
    g_host.options = &options;
    // Created before the dispatcher runs, since ServiceMain and OnControl both use it.
    g_host.stop = service::MakeEvent(true);
    const SERVICE_TABLE_ENTRYA table[] = {{g_serviceName, ServiceMain}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherA(table)) {
        std::fprintf(stderr, "tablet-sim: --service runs only under the service control manager (error %lu)\n",
                     GetLastError());
        return 1;
    }
    // ServiceMain sets a failing exitCode before it reports SERVICE_STOPPED, so the value is final
    // once the dispatcher returns.
    return g_host.exitCode;
}

}  // namespace qor::sim
