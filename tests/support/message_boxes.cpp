/*
 * Finds a process's message boxes by polling the top-level windows, reads their texts and buttons,
 * and closes them by posting the OK command. WaitForMessageBox and the watch thread both go
 * through FindBox and ReadBox, and the watch closes what it finds with PressOk. While the watch
 * runs, its thread alone appends to m_seen, so Stop raises the flag and joins before it reads the
 * list.
 */
#include "tests/support/message_boxes.h"

#include <iterator>

namespace qor::test {
namespace {

constexpr DWORD kPollInterval = 10;
constexpr int kMessageBoxTextId = 0xFFFF;

// Reads the text the window keeps, without sending it a message: works on windows of other
// processes and of threads that are busy.
std::wstring WindowText(HWND window)
{
    wchar_t text[1024] = {};
    // GetDlgItem gives null for a dialog without the text control; that ends as an empty text
    // here.
    const int length = window ? InternalGetWindowText(window, text, static_cast<int>(std::size(text))) : 0;
    return std::wstring(text, static_cast<size_t>(length > 0 ? length : 0));
}

bool HasClass(HWND window, const wchar_t* className)
{
    wchar_t name[64] = {};
    return GetClassNameW(window, name, static_cast<int>(std::size(name))) > 0 && std::wstring(name) == className;
}

BOOL CALLBACK CollectButton(HWND child, LPARAM buttons)
{
    if (HasClass(child, L"Button") && IsWindowVisible(child))
        reinterpret_cast<std::vector<int>*>(buttons)->push_back(GetDlgCtrlID(child));
    return TRUE;
}

MessageBoxSeen ReadBox(HWND window)
{
    MessageBoxSeen box;
    box.window = window;
    box.title = WindowText(window);
    box.text = WindowText(GetDlgItem(window, kMessageBoxTextId));
    EnumChildWindows(window, CollectButton, reinterpret_cast<LPARAM>(&box.buttons));
    return box;
}

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchBox(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Visible only once the box has its texts.
    if (owner != search->processId || !IsWindowVisible(window) || !HasClass(window, L"#32770"))
        return TRUE;
    search->found = window;
    // FALSE stops EnumWindows at the first match.
    return FALSE;
}

HWND FindBox(DWORD processId)
{
    Search search = {processId, nullptr};
    EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Asks `done` before it looks at the clock, so even a timeout of 0 gets one try.
template <typename Done>
bool PollUntil(DWORD timeout, Done done)
{
    const ULONGLONG deadline = GetTickCount64() + timeout;
    for (;;) {
        if (done())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(kPollInterval);
    }
}

}  // namespace

std::optional<MessageBoxSeen> WaitForMessageBox(DWORD processId, DWORD timeout)
{
    HWND window = nullptr;
    if (!PollUntil(timeout, [&] { return (window = FindBox(processId)) != nullptr; }))
        return std::nullopt;
    return ReadBox(window);
}

bool PressOk(const MessageBoxSeen& box, DWORD timeout)
{
    // What the button itself sends when clicked; no mouse or focus involved.
    PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box.window, IDOK)));
    // The post only queues the command, so success is judged by the window handle no longer
    // existing.
    return PollUntil(timeout, [&] { return !IsWindow(box.window); });
}

// m_thread is the last member declared, so the flag and the list exist before Watch starts to use
// them.
MessageBoxWatch::MessageBoxWatch(DWORD processId) : m_processId(processId), m_thread(&MessageBoxWatch::Watch, this)
{
}

MessageBoxWatch::~MessageBoxWatch() { Stop(); }

std::vector<MessageBoxSeen> MessageBoxWatch::Stop()
{
    m_stop = true;
    // The destructor calls Stop again after a test has; joining a thread twice would throw.
    if (m_thread.joinable())
        m_thread.join();
    return m_seen;
}

void MessageBoxWatch::Watch()
{
    for (bool last = false; !last;) {
        // The flag is read before the search, so a stop seen here still gets one full pass, which
        // catches a box shown just before Stop.
        last = m_stop;
        while (HWND window = FindBox(m_processId)) {
            m_seen.push_back(ReadBox(window));
            // A box that will not close ends the watch; going on would find and record the same
            // window again.
            if (!PressOk(m_seen.back()))
                return;
        }
        if (!last)
            Sleep(kPollInterval);
    }
}

}  // namespace qor::test
