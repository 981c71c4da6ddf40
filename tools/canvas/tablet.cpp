#include "tools/canvas/tablet.h"

namespace qor::canvas {
namespace {

// Packets the context can hold while the window is busy drawing: over a second at 200 a second.
constexpr int kQueueSize = 256;

template <typename Function>
Function Export(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

Tablet::~Tablet()
{
    if (m_handle)
        Export<BOOL(WINAPI*)(HCTX)>(m_library, "WTClose")(m_handle);
    if (m_library)
        FreeLibrary(m_library);
}

std::string Tablet::Open(HWND window)
{
    // Beside the program, as an application ships it; not from wherever the search path leads.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring beside(path);
    beside = beside.substr(0, beside.find_last_of(L"\\/") + 1) + L"Qor_Tablet.dll";
    m_library = LoadLibraryW(beside.c_str());
    if (!m_library)
        return "Qor_Tablet.dll could not be loaded (error " + std::to_string(GetLastError()) + ")";
    const auto info = Export<UINT(WINAPI*)(UINT, UINT, LPVOID)>(m_library, "WTInfoA");
    if (info(WTI_DEFCONTEXT, 0, &m_context) != sizeof m_context)
        return "no default digitizing context";
    AXIS pressure = {};
    if (info(WTI_DEVICES, DVC_NPRESSURE, &pressure) == sizeof pressure && pressure.axMax > 0)
        m_maximumPressure = static_cast<unsigned>(pressure.axMax);
    // The whole tablet at its own resolution, as the default context has it; only what the
    // canvas reads and a message for each packet change.
    lstrcpynA(m_context.lcName, "tablet_canvas", LCNAMELEN);
    m_context.lcOptions = (m_context.lcOptions & ~CXO_SYSTEM) | CXO_MESSAGES;
    m_context.lcPktData = m_context.lcMoveMask = kPacketData;
    m_context.lcPktMode = 0;
    m_handle = Export<HCTX(WINAPI*)(HWND, LOGCONTEXTA*, BOOL)>(m_library, "WTOpenA")(window, &m_context, TRUE);
    if (!m_handle)
        return "WTOpenA refused the context";
    if (!Export<BOOL(WINAPI*)(HCTX, int)>(m_library, "WTQueueSizeSet")(m_handle, kQueueSize))
        return "WTQueueSizeSet refused " + std::to_string(kQueueSize) + " packets";
    return "";
}

bool Tablet::Read(UINT serial, Packet& packet)
{
    return Export<BOOL(WINAPI*)(HCTX, UINT, LPVOID)>(m_library, "WTPacket")(m_handle, serial, &packet) != FALSE;
}

}  // namespace qor::canvas
