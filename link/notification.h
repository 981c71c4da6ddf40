// The window message a service notification carries.
#pragma once

#include <windows.h>

class CEventPacket;

struct NotificationMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The map's "HWND", "MSG", "WPARAM" and "LPARAM" (low 32 bits, default 0; the window and LPARAM
// widened with their sign in a 64-bit process, WPARAM with zeros). The map arrives as
// the settings archive from a service in another process, or as a reference to a live map of
// this process; anything else gives an empty message.
NotificationMessage ReadNotification(CEventPacket& packet);
