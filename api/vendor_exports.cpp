// Vendor exports. They run no frame: no API lock, no dump, no call-result line; each passes
// its arguments straight to its operation and only keeps exceptions from crossing the export.
#include "diag/trace.h"
#include "ops/vendor_operations.h"

namespace {

template <typename Result, typename Operation>
Result Guarded(Result failure, Operation&& operation) noexcept
{
    try {
        return operation();
    } catch (...) {
        return failure;
    }
}

}  // namespace

extern "C" {

UINT WINAPI OrvEventPacket(LPVOID buffer, UINT size)
{
    return Guarded<UINT>(0, [&] { return _OrvEventPacket(buffer, size); });
}

UINT WINAPI OrvEvent(CEventPacket* packet)
{
    return Guarded<UINT>(0x900, [&]() -> UINT {
        if (!packet) {
            TRACE_DEBUG("OrvEvent - NULL event_IO\r\n");
            return 0x900;
        }
        return _OrvEvent(packet);
    });
}

UINT WINAPI OrvEventEx(UINT command, const void* keyChain, UINT size, LPVOID buffer)
{
    return Guarded<UINT>(65535, [&] { return _OrvEventEx(command, keyChain, size, buffer); });
}

BOOL WINAPI OrvelaGetOEMNumber(UINT systemId, DWORD* oemCode)
{
    return Guarded<BOOL>(FALSE, [&] { return _OrvelaGetOEMNumber(systemId, oemCode); });
}

BOOL WINAPI OrvelaDoSpecialContextHandling(UINT value)
{
    return Guarded<BOOL>(FALSE, [&] { return _OrvelaDoSpecialContextHandling(value); });
}

BOOL WINAPI OrvelaTabletOnOff(UINT systemId, BOOL on)
{
    return Guarded<BOOL>(FALSE, [&] { return _OrvelaTabletOnOff(systemId, on); });
}

// The extension hook is retired.
UINT WINAPI OrvelaExtHook(UINT, UINT)
{
    TRACE_DEBUG("OrvelaExtHook - Disabled\r\n");
    return 0;
}

BOOL WINAPI OrvelaVersion(int kind, LPVOID version)
{
    return Guarded<BOOL>(FALSE, [&] { return _OrvelaVersion(kind, version); });
}

BOOL WINAPI OrvelaDoSpecialMouseData(UINT flags)
{
    return Guarded<BOOL>(FALSE, [&] { return _OrvelaDoSpecialMouseData(flags); });
}

}  // extern "C"
