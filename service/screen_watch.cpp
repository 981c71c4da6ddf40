#include "service/screen_watch.h"

#include "service/system_pointer.h"
#include "service/win_handles.h"

namespace qor::service {
namespace {

constexpr char kWindowClass[] = "QorTabletServiceScreenWatch";

}  // namespace

ScreenWatch::ScreenWatch(Changed changed) : m_changed(std::move(changed))
{
    const UniqueHandle ready = MakeEvent(true);
    m_thread = std::thread([this, event = ready.Get()] { Run(event); });
    WaitForSingleObject(ready.Get(), INFINITE);
}

ScreenWatch::~ScreenWatch()
{
    if (m_window != nullptr)
        PostMessageA(m_window, WM_CLOSE, 0, 0);
    m_thread.join();
}

void ScreenWatch::Run(HANDLE ready)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);  // already there for a second watch in the process
    // Top-level and never shown: a message-only window would not hear the broadcast.
    m_window = CreateWindowExA(WS_EX_TOOLWINDOW, kWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               windowClass.hInstance, this);
    SetEvent(ready);
    if (m_window == nullptr)
        return;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
}

LRESULT CALLBACK ScreenWatch::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* watch = reinterpret_cast<ScreenWatch*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_DISPLAYCHANGE:
        if (watch != nullptr)
            watch->m_changed(VirtualScreen());
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace qor::service
