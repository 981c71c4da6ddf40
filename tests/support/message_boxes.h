// Message boxes as a user meets them: found on the desktop by the process that shows them,
// read, and closed with their OK button. Every wait polls up to a time limit; a box that does
// not come is a nullopt, never a hang.
#pragma once

#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qor::test {

inline constexpr DWORD kMessageBoxWait = 20000;

struct MessageBoxSeen {
    HWND window = nullptr;
    std::wstring title;
    std::wstring text;          // the box's static text (control 0xFFFF)
    std::vector<int> buttons;   // control ids of its visible push buttons (IDOK, IDCANCEL, ...)
};

// The first visible message box (top-level dialog of class "#32770") of `processId`, waited
// for up to `timeout` milliseconds.
std::optional<MessageBoxSeen> WaitForMessageBox(DWORD processId, DWORD timeout = kMessageBoxWait);

// Presses the box's OK button; true once the box has gone.
bool PressOk(const MessageBoxSeen& box, DWORD timeout = kMessageBoxWait);

// Finds, closes and records every message box `processId` shows while the watch lasts, so
// that the code showing it goes on. A test that expects no box asserts that Stop() is empty.
class MessageBoxWatch {
public:
    explicit MessageBoxWatch(DWORD processId);
    ~MessageBoxWatch();
    MessageBoxWatch(const MessageBoxWatch&) = delete;
    MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;

    // Ends the watch after one last look and hands over the boxes seen, in order.
    std::vector<MessageBoxSeen> Stop();

private:
    void Watch();

    DWORD m_processId;
    std::atomic<bool> m_stop{false};
    std::vector<MessageBoxSeen> m_seen;  // touched only by the watch thread until it is joined
    std::thread m_thread;
};

}  // namespace qor::test
