/*
 * Polls the Windows service manager until the tablet service is either running or stopped, or
 * until the time runs out. A true return means one of those two states was seen; query errors and
 * a timeout both return false.
 */
#include <windows.h>

#include "diag/trace.h"
#include "link/request_path.h"

namespace {

class ServiceHandle {
public:
    explicit ServiceHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~ServiceHandle()
    {
        if (m_handle)
            CloseServiceHandle(m_handle);
    }
    // A copy would close the same handle twice.
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    SC_HANDLE get() const { return m_handle; }

private:
    SC_HANDLE m_handle;
};

constexpr const wchar_t* kServiceName = L"OTabletServiceQor";
constexpr DWORD kPollInterval = 1000;
constexpr DWORD kGrace = 500;

}  // namespace

bool WaitForService(DWORD timeout, bool& stopped, bool& running)
{
    ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, GENERIC_READ));
    if (!manager.get()) {
        TRACE_DEBUG("WaitForService error 'Service manager' %d\r\n", static_cast<int>(GetLastError()));
        return false;
    }
    ServiceHandle service(OpenServiceW(manager.get(), kServiceName, SERVICE_QUERY_STATUS));
    if (!service.get()) {
        TRACE_DEBUG("WaitForService error 'Service' %d\r\n", static_cast<int>(GetLastError()));
        return false;
    }
    // With a timeout of 0 the limit is 500, which still gives one query and one sleep; the default
    // 180000 gives 181 queries, at 0 to 180000 ms.
    const DWORD limit = timeout + kGrace;  // wraps like the timeout itself
    // Only the sleeps are counted, not the time the queries take. The 64-bit counter can't wrap
    // before it reaches a limit near the top of a DWORD.
    for (uint64_t elapsed = 0; elapsed < limit; elapsed += kPollInterval) {
        SERVICE_STATUS status = {};
        if (!QueryServiceStatus(service.get(), &status)) {
            TRACE_DEBUG("WaitForService error 'Service query' %d\r\n", static_cast<int>(GetLastError()));
            return false;
        }
        if (status.dwCurrentState == SERVICE_STOPPED) {
            TRACE_DEBUG("WaitForService: Service stopped\r\n");
            stopped = true;
            running = false;
            return true;
        }
        if (status.dwCurrentState == SERVICE_RUNNING) {
            TRACE_DEBUG("WaitForService: Service running\r\n");
            stopped = false;
            running = true;
            return true;
        }
        // Reached in the remaining states, such as a pending start, which may still change.
        Sleep(kPollInterval);
    }
    TRACE_DEBUG("WaitForService: Service timeout\r\n");
    stopped = false;
    running = false;
    return false;
}
