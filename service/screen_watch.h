// Follows the system's screen: a hidden top-level window on a thread of its own hears
// WM_DISPLAYCHANGE, and the virtual screen is read again then.
#pragma once

#include <windows.h>

#include <functional>
#include <thread>

#include "service/pointer.h"

namespace qor::service {

class ScreenWatch {
public:
    using Changed = std::function<void(const ScreenArea& screen)>;
    // `changed` runs on the watch's thread after each change of the display.
    explicit ScreenWatch(Changed changed);
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

private:
    void Run(HANDLE ready);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Changed m_changed;
    HWND m_window = nullptr;
    std::thread m_thread;
};

}  // namespace qor::service
