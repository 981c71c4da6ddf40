// Which of a client process's channels hears a window message. A process may hold several
// channels at once (an application's copy of the library beside one a plug-in loads, each with
// a channel of its own), and a context's messages belong to the copy that opened it. A message
// the model raises while it handles a request of that process goes back over the channel that
// carried the request; the first such message to a window (its context's WT_CTXOPEN, raised by
// the opening copy's own requests) ties the window to that channel, and later messages to the
// window, from pen input or from other clients' requests, follow it. Anything else goes to the
// process's newest channel.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace qor::service {

class ChannelRoutes {
public:
    // The connection that carries a message for `window` of process `pid`. `serving` is the
    // connection whose request of that process is being handled on this thread, 0 for none;
    // `isLive` tells the process's open connections, and `newest` is its newest one.
    template <class IsLive>
    std::uint32_t Choose(std::uint32_t pid, std::uint32_t window, std::uint32_t serving, std::uint32_t newest,
                         IsLive isLive)
    {
        const std::pair<std::uint32_t, std::uint32_t> key{pid, window};
        if (const auto found = m_windows.find(key); found != m_windows.end()) {
            if (isLive(found->second))
                return found->second;
            // That copy's channel went: the window is for whoever raises its next message.
            m_windows.erase(found);
        }
        if (serving == 0)
            return newest;
        if (window != 0)
            m_windows.emplace(key, serving);
        return serving;
    }

    // The process has ended: its windows with it.
    void Forget(std::uint32_t pid)
    {
        m_windows.erase(m_windows.lower_bound({pid, 0}), m_windows.upper_bound({pid, UINT32_MAX}));
    }

private:
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> m_windows;  // (pid, window) to connection
};

}  // namespace qor::service
