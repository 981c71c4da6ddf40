#include "link/service_watch.h"

#include "link/process_handles.h"

namespace {

// Short enough that a caller learns of a killed service well within 100 ms, long enough that an
// idle relay thread costs next to nothing.
constexpr DWORD kLookInterval = 50;

}  // namespace

void CServiceWatch::WatchProcess(HANDLE process)
{
    Stop();
    m_process = process;
}

void CServiceWatch::WatchHolders(HANDLE requestWritten)
{
    Stop();
    m_requestWritten = requestWritten;
}

void CServiceWatch::Stop()
{
    if (m_process)
        CloseHandle(m_process);
    m_process = nullptr;
    m_requestWritten = nullptr;
}

DWORD CServiceWatch::Slice(DWORD remaining) const
{
    return m_requestWritten && remaining > kLookInterval ? kLookInterval : remaining;
}

bool CServiceWatch::Ended() const
{
    if (!m_requestWritten)
        return false;
    // A count the system does not give proves nothing: the answer timeout still holds.
    const auto holders = HandleCount(m_requestWritten);
    return holders && *holders <= 1;
}
