// Window messages the service wants posted in a client: each waits in its channel's queue until
// the client's relay thread fetches it with a Listen request.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "service/window_message.h"

class CSettingsMap;

namespace qor::service {

// The map the library reads: "HWND", "MSG", "WPARAM" and "LPARAM" as integers.
std::shared_ptr<CSettingsMap> NotificationMap(const WindowMessage& message);

// The form for a client in another process: the map's settings archive.
std::vector<std::uint8_t> ArchiveForm(const WindowMessage& message);

// The 8-byte in-process form: the map published as a reference of this process, which keeps the
// map alive until the receiver takes it. Meaningful only to a client in this process.
std::vector<std::uint8_t> PublishedReference(std::shared_ptr<CSettingsMap> map);

class NotificationQueue {
public:
    // Bytes that go out as they are: the archive form, or anything a test wants refused.
    void Push(std::vector<std::uint8_t> data);
    // A live map, published as a reference only when it is delivered: a notification that is
    // never fetched then leaves nothing published behind.
    void Push(std::shared_ptr<CSettingsMap> map);
    // The data of the oldest notification, or nothing when none is waiting.
    std::optional<std::vector<std::uint8_t>> Pop();
    bool Empty();

private:
    struct Pending {
        std::vector<std::uint8_t> data;
        std::shared_ptr<CSettingsMap> map;
    };
    std::mutex m_lock;
    std::deque<Pending> m_pending;
};

}  // namespace qor::service
