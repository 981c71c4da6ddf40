/*
 * Measures how long a window message takes from a posting thread to the thread that waits for it.
 * The measuring thread owns the window, sets an event and pumps its queue; the poster wakes,
 * stamps the time and posts. The window and the wait must stay on the same thread, since a posted
 * message goes to the queue of the window's creator.
 */
#include "bench/post_hop.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "bench/pen_partner.h"
#include "service/win_handles.h"

namespace qor::bench {
namespace {

constexpr int kHops = 401;
constexpr DWORD kWaitMs = 5000;
constexpr UINT kHopMessage = WM_APP + 1;

std::int64_t Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// As the packet benchmark's application waits for WT_PACKET: what is queued, else the wait.
bool AwaitHop()
{
    const std::int64_t end = Now() + static_cast<std::int64_t>(PenFeeder::TicksPerSecond() * kWaitMs / 1000);
    for (MSG message; Now() < end;) {
        // The queue is emptied before each wait, because MsgWaitForMultipleObjects wakes for newly
        // arrived messages and not for those an earlier look already saw.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == kHopMessage)
                return true;
            DispatchMessageA(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitMs, QS_ALLPOSTMESSAGE);
    }
    return false;
}

}  // namespace

std::optional<double> MeasurePostHop()
{
    const HWND window = CreateWindowA("STATIC", "post hop", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const service::UniqueHandle go(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (window == nullptr || !go) {
        if (window != nullptr)
            DestroyWindow(window);
        return std::nullopt;
    }
    std::atomic<std::int64_t> posted{0};
    std::atomic<bool> done{false};
    std::thread poster([&] {
        while (WaitForSingleObject(go.Get(), INFINITE) == WAIT_OBJECT_0 && !done) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // Stored before the post, so the stamp is in place when the other thread picks the
            // message up.
            posted = Now();
            if (owner == GetCurrentProcessId())
                PostMessageA(window, kHopMessage, 0, 0);
        }
    });
    const double ticksPerNs = PenFeeder::TicksPerSecond() / 1e9;
    std::vector<double> hops;
    for (int n = 0; n < kHops; ++n) {
        SetEvent(go.Get());
        // Leaves the loop instead of the function, because the poster still has to be joined; the
        // short count is noticed afterwards.
        if (!AwaitHop())
            break;
        hops.push_back(static_cast<double>(Now() - posted) / ticksPerNs);
    }
    // Set before the event, so the poster finds it true when it wakes and ends without posting
    // again.
    done = true;
    SetEvent(go.Get());
    poster.join();
    DestroyWindow(window);
    if (hops.size() != kHops)
        return std::nullopt;
    std::nth_element(hops.begin(), hops.begin() + kHops / 2, hops.end());
    return hops[kHops / 2];
}

}  // namespace qor::bench
