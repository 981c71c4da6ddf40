#include "tools/canvas/tablet.h"

namespace qor::canvas {
namespace {

// Packets the context can hold while the window is busy drawing: over a second at 200 a second.
constexpr int kQueueSize = 256;
// What the canvas calls: a library without one of these is no Wintab library for it.
constexpr const char* kExportsUsed[] = {"WTInfoA", "WTOpenA", "WTQueueSizeSet", "WTEnable", "WTPacket", "WTClose"};

template <typename Function>
Function Export(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

std::wstring ModuleFileName(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

}  // namespace

Tablet::~Tablet()
{
    if (m_handle)
        Export<BOOL(WINAPI*)(HCTX)>(m_library, "WTClose")(m_handle);
    if (m_library)
        FreeLibrary(m_library);
}

std::string Tablet::Open(HWND window, const std::wstring& library)
{
    if (library.empty()) {
        // Beside the program, as an application ships it; not from wherever the search path leads.
        const std::wstring program = ModuleFileName(nullptr);
        m_library = LoadLibraryW((program.substr(0, program.find_last_of(L"\\/") + 1) + L"Qor_Tablet.dll").c_str());
    } else {
        m_library = LoadLibraryW(library.c_str());
    }
    const DWORD error = GetLastError();
    const std::string name = library.empty() ? "Qor_Tablet.dll" : Utf8(library);
    if (!m_library)
        return name + " could not be loaded (error " + std::to_string(error) + ")";
    for (const char* used : kExportsUsed) {
        if (!GetProcAddress(m_library, used)) {
            FreeLibrary(m_library);
            m_library = nullptr;
            return name + " has no " + used;
        }
    }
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
    // Opened disabled: a new queue size empties the queue, which would lose the first packets.
    m_handle = Export<HCTX(WINAPI*)(HWND, LOGCONTEXTA*, BOOL)>(m_library, "WTOpenA")(window, &m_context, FALSE);
    if (!m_handle)
        return "WTOpenA refused the context";
    if (!Export<BOOL(WINAPI*)(HCTX, int)>(m_library, "WTQueueSizeSet")(m_handle, kQueueSize))
        return "WTQueueSizeSet refused " + std::to_string(kQueueSize) + " packets";
    return "";
}

std::string Tablet::Enable()
{
    if (!Export<BOOL(WINAPI*)(HCTX, BOOL)>(m_library, "WTEnable")(m_handle, TRUE))
        return "WTEnable refused the context";
    return "";
}

std::wstring Tablet::LibraryPath() const { return ModuleFileName(m_library); }

bool Tablet::Read(UINT serial, Packet& packet)
{
    return Export<BOOL(WINAPI*)(HCTX, UINT, LPVOID)>(m_library, "WTPacket")(m_handle, serial, &packet) != FALSE;
}

}  // namespace qor::canvas
