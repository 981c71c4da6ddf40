#include "service/client_watch.h"

namespace qor::service {

void ClientWatch::Watch(std::uint32_t clientPid)
{
    const std::scoped_lock guard(m_lock);
    if (m_processes.contains(clientPid))
        return;
    UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, clientPid));
    // A process that cannot be opened any more has ended already; the next TakeEnded cannot see
    // it, so it is not watched at all.
    if (process)
        m_processes.emplace(clientPid, std::move(process));
}

void ClientWatch::Forget(std::uint32_t clientPid)
{
    const std::scoped_lock guard(m_lock);
    m_processes.erase(clientPid);
}

std::vector<HANDLE> ClientWatch::Handles(std::size_t room)
{
    const std::scoped_lock guard(m_lock);
    std::vector<HANDLE> handles;
    for (const auto& [pid, process] : m_processes) {
        if (handles.size() == room)
            break;
        handles.push_back(process.Get());
    }
    return handles;
}

std::vector<std::uint32_t> ClientWatch::TakeEnded()
{
    const std::scoped_lock guard(m_lock);
    std::vector<std::uint32_t> ended;
    for (auto entry = m_processes.begin(); entry != m_processes.end();) {
        if (WaitForSingleObject(entry->second.Get(), 0) == WAIT_OBJECT_0) {
            ended.push_back(entry->first);
            entry = m_processes.erase(entry);
        } else {
            ++entry;
        }
    }
    return ended;
}

}  // namespace qor::service
