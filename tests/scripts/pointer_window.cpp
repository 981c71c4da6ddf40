// An application that takes its pointer from mouse messages, as drawing programs do: a window
// over the whole screen with the default digitizing context open on it, through the system's
// "Wintab32.dll". It prints the screen and the system context's extent, "context open", then
// each mouse message with its position (the window's client area is the screen's), and once the
// right button comes up the pointer's place ("cursor X Y"), and ends.
#include <windows.h>

#include <cstdio>

#include "include/wintab.h"

namespace {

template <class Function>
Function Export(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

void Print(const char* what, LPARAM position)
{
    std::printf("%s %d %d\n", what, static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position)));
    std::fflush(stdout);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        Print("move", lParam);
        return 0;
    case WM_LBUTTONDOWN:
        Print("left-down", lParam);
        return 0;
    case WM_LBUTTONUP:
        Print("left-up", lParam);
        return 0;
    case WM_RBUTTONDOWN:
        Print("right-down", lParam);
        return 0;
    case WM_RBUTTONUP: {
        Print("right-up", lParam);
        POINT cursor{};
        GetCursorPos(&cursor);
        std::printf("cursor %ld %ld\n", cursor.x, cursor.y);
        PostQuitMessage(0);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int main()
{
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    std::printf("screen %d %d %d %d\n", left, top, width, height);
    const HMODULE wintab = LoadLibraryA("Wintab32.dll");
    const auto info = Export<UINT(WINAPI*)(UINT, UINT, LPVOID)>(wintab, "WTInfoA");
    const auto open = Export<HCTX(WINAPI*)(HWND, LOGCONTEXTA*, BOOL)>(wintab, "WTOpenA");
    if (info == nullptr || open == nullptr) {
        std::printf("no Wintab32.dll\n");
        return 1;
    }
    LONG systemWidth = 0, systemHeight = 0;
    info(WTI_DEFSYSCTX, CTX_SYSEXTX, &systemWidth);
    info(WTI_DEFSYSCTX, CTX_SYSEXTY, &systemHeight);
    std::printf("system extent %ld %ld\n", systemWidth, systemHeight);

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "QorPointerWindow";
    RegisterClassA(&windowClass);
    const HWND window = CreateWindowExA(WS_EX_TOPMOST, windowClass.lpszClassName, "pointer window",
                                        WS_POPUP | WS_VISIBLE, left, top, width, height, nullptr, nullptr,
                                        windowClass.hInstance, nullptr);
    LOGCONTEXTA context{};
    if (window == nullptr || info(WTI_DEFCONTEXT, 0, &context) == 0 || open(window, &context, TRUE) == nullptr) {
        std::printf("no context\n");
        return 1;
    }
    std::printf("context open\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    return 0;
}
