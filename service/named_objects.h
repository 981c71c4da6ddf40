// The four objects by which a client finds the service: the gate mutex, the control-block
// mapping, the ready event and the request event, under the names of link/control_block.h in
// this session's namespace.
#pragma once

#include <memory>
#include <span>

#include "link/control_block.h"
#include "service/win_handles.h"

namespace qor::service {

enum class StartResult { Started, AlreadyRunning, Failed };

class NamedObjects {
public:
    // All four with the block empty, or nothing: `result` says whether another service holds
    // the names already or the system refused.
    static std::unique_ptr<NamedObjects> Create(StartResult& result);

    HANDLE Mutex() const { return m_mutex.Get(); }
    HANDLE ReadyEvent() const { return m_ready.Get(); }
    HANDLE RequestEvent() const { return m_request.Get(); }
    std::span<std::uint8_t, channel::kControlBlockSize> Block() const
    {
        return std::span<std::uint8_t, channel::kControlBlockSize>(m_blockView.Data(), channel::kControlBlockSize);
    }

private:
    NamedObjects() = default;

    UniqueHandle m_mutex;
    UniqueHandle m_blockMapping;
    MappedView m_blockView;
    UniqueHandle m_ready;
    UniqueHandle m_request;
};

}  // namespace qor::service
