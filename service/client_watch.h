// The processes of clients whose channel ended while they lived on: the library makes a new
// channel after a timeout, so what a client made stays until its process ends or, when it comes
// back, until then.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "service/win_handles.h"

namespace qor::service {

class ClientWatch {
public:
    // Any thread. A process already watched stays as it is.
    void Watch(std::uint32_t clientPid);
    // The connect thread, which alone closes the handles it waits on.
    void Forget(std::uint32_t clientPid);
    std::vector<HANDLE> Handles(std::size_t room);
    // Stops watching the processes that have ended and answers their ids.
    std::vector<std::uint32_t> TakeEnded();

private:
    std::mutex m_lock;
    std::map<std::uint32_t, UniqueHandle> m_processes;
};

}  // namespace qor::service
