// How a channel learns that its service's process has ended, which a killed service cannot say.
// Where the handshake named the service's process, its process handle is waited on beside the
// channel's events. Where the service duplicated the handles into this process (and named this
// one), the event the service waits on for requests is looked at between slices of each wait: a
// service that lives holds it, so once this process holds its only handle the service is gone.
#pragma once

#include <windows.h>

class CServiceWatch {
public:
    CServiceWatch() = default;
    ~CServiceWatch() { Stop(); }
    CServiceWatch(const CServiceWatch&) = delete;
    CServiceWatch& operator=(const CServiceWatch&) = delete;

    // Takes over `process`, a handle with SYNCHRONIZE access.
    void WatchProcess(HANDLE process);
    // `requestWritten` stays the channel's: the watch only looks at it.
    void WatchHolders(HANDLE requestWritten);
    void Stop();

    // The handle to wait on beside the channel's own, or null.
    HANDLE Process() const { return m_process; }
    // The longest one wait may last before Ended is asked, out of the `remaining` milliseconds.
    DWORD Slice(DWORD remaining) const;
    // Whether the looks between slices find the service gone.
    bool Ended() const;

private:
    HANDLE m_process = nullptr;
    HANDLE m_requestWritten = nullptr;
};
