// A client that stops mid-connect: it runs the library's own connect steps as far as a command
// line says, then does nothing more until it is killed or its input ends.
//
//   claim    passes the service's gate and claims its control block: "ok", or "error RESULT"
//   signal   asks the service to connect (lists its handles first, as the library does): "ok"
#include <windows.h>

#include <string>

#include "link/shared_memory_client.h"
#include "tests/support/client_requests.h"

namespace {

constexpr DWORD kGateWait = 5000;

CSharedMemoryClient g_client;

std::string Run(const std::string& line)
{
    if (line == "claim") {
        const int result = g_client.ClaimControlBlock(kGateWait);
        return result == kGateAcquired ? "ok" : "error " + std::to_string(result);
    }
    if (line == "signal")
        return g_client.SignalRequest() ? "ok" : "error";
    return "unknown " + line;
}

}  // namespace

int main()
{
    // Ends without unwinding: the claim stays where the connect left it.
    const int code = qor::test::ServeCommandLines(Run);
    ExitProcess(static_cast<UINT>(code));
}
