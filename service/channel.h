// One client process's channel: its own data area and five events, and the handle of the client
// process, watched so that a client that ends loses its channel.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "link/control_block.h"
#include "service/notifications.h"
#include "service/win_handles.h"

namespace qor::service {

class Channel {
public:
    // `duplicate`: the handles will be handed over as duplicates made in the client's process.
    static std::unique_ptr<Channel> Open(std::uint32_t clientPid, std::uint32_t dataSize,
                                         std::uint32_t connection, bool duplicate);
    ~Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Fills a complete block: the handles duplicated into the client (its id in the block), or
    // this process's own handles (this process's id). False when a duplication failed.
    bool FillBlock(std::span<std::uint8_t, channel::kControlBlockSize> block);
    // Closes the duplicates made in the client, for a handshake the client never finished.
    // Once it has emptied the block they are its own, and only its own teardown closes them.
    void RevokeHandOver();

    std::uint32_t ClientPid() const { return m_clientPid; }
    std::uint32_t Connection() const { return m_connection; }
    HANDLE ClientProcess() const { return m_clientProcess.Get(); }
    std::span<std::uint8_t> Area() const { return {m_view.Data(), m_view.Size()}; }
    HANDLE AnswerReady() const { return m_events[0].Get(); }
    HANDLE RequestWritten() const { return m_events[1].Get(); }
    HANDLE Closed() const { return m_events[2].Get(); }
    HANDLE ServiceRequest() const { return m_events[3].Get(); }
    NotificationQueue& Notifications() { return m_notifications; }

private:
    Channel() = default;

    std::uint32_t m_clientPid = 0;
    std::uint32_t m_connection = 0;
    bool m_duplicate = false;
    UniqueHandle m_clientProcess;
    UniqueHandle m_mapping;
    MappedView m_view;
    // In the order of channel::kEventSlots: answer-ready, request-written, closed,
    // service-request, client-request.
    UniqueHandle m_events[5];
    std::vector<HANDLE> m_handedOver;  // values in the client's process
    NotificationQueue m_notifications;
};

}  // namespace qor::service
