/*
 * Stops the service if it is running, waits for it to end, and deletes its registration; without
 * access to the service manager it does nothing.
 */
#include "tests/support/service_registration.h"

#include <windows.h>

namespace qor::test {

void RemoveStaleTabletService()
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager)
        return;
    if (SC_HANDLE service = OpenServiceW(manager, L"OTabletServiceQor", SERVICE_ALL_ACCESS)) {
        SERVICE_STATUS status{};
        if (ControlService(service, SERVICE_CONTROL_STOP, &status)) {
            // Nothing signals a stopped service; it stops within moments of the control.
            for (int i = 0; i < 2000 && QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED; ++i)
                Sleep(10);
        }
        DeleteService(service);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
}

}  // namespace qor::test
