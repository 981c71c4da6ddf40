// The canvas's side of Wintab: Qor_Tablet.dll loaded beside the program (or a Wintab library by
// name, through the system's search, as applications load "Wintab32.dll"), one digitizing context
// on the canvas window with a message for each packet, and the packets read as they are told of.
#pragma once

#include <windows.h>

#include <string>

#include "include/wintab.h"

namespace qor::canvas {

// The packet layout the canvas asks for, in the order of its items' bits.
constexpr WTPKT kPacketData = PK_STATUS | PK_SERIAL_NUMBER | PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE;
struct Packet {
    UINT status;
    UINT serial;
    UINT cursor;
    DWORD buttons;
    LONG x;
    LONG y;
    UINT pressure;
};

class Tablet {
public:
    Tablet() = default;
    ~Tablet();
    Tablet(const Tablet&) = delete;
    Tablet& operator=(const Tablet&) = delete;

    // Empty when the context is open on `window`, else what failed. The library is Qor_Tablet.dll
    // beside the program unless `library` names one. The context is left disabled, with its
    // queue sized: it takes packets once Enable is called.
    std::string Open(HWND window, const std::wstring& library);
    std::string Enable();
    // Where the library that answers was loaded from.
    std::wstring LibraryPath() const;
    const LOGCONTEXTA& Context() const { return m_context; }
    UINT PacketMessage() const { return m_context.lcMsgBase + (WT_PACKET - WT_DEFBASE); }
    unsigned MaximumPressure() const { return m_maximumPressure; }
    bool Read(UINT serial, Packet& packet);

private:
    HMODULE m_library = nullptr;
    HCTX m_handle = nullptr;
    LOGCONTEXTA m_context = {};
    unsigned m_maximumPressure = 0;
};

}  // namespace qor::canvas
