/*
 * Turns window messages into the two forms a client can receive and holds them in order until they
 * are fetched. An entry carries either finished bytes or a live map, and Pop turns a map into its
 * 8-byte reference on the way out. Pushing, popping and the emptiness check take the same mutex,
 * so threads may mix them.
 */
#include "service/notifications.h"

#include <span>

#include "link/answer_records.h"
#include "link/image_bytes.h"
#include "settings/map_references.h"
#include "settings/settings_containers.h"

namespace qor::service {

std::shared_ptr<CSettingsMap> NotificationMap(const WindowMessage& message)
{
    auto map = std::make_shared<CSettingsMap>();
    map->SetObjectForKey("HWND", std::make_shared<CSettingsInteger>(message.hwnd));
    map->SetObjectForKey("MSG", std::make_shared<CSettingsInteger>(message.msg));
    map->SetObjectForKey("WPARAM", std::make_shared<CSettingsInteger>(message.wparam));
    map->SetObjectForKey("LPARAM", std::make_shared<CSettingsInteger>(message.lparam));
    return map;
}

std::vector<std::uint8_t> ArchiveForm(const WindowMessage& message)
{
    std::vector<std::uint8_t> archive;
    NotificationMap(message)->WriteToASN1Binary(archive);
    return archive;
}

std::vector<std::uint8_t> PublishedReference(std::shared_ptr<CSettingsMap> map)
{
    const SettingsMapReference reference = PublishMapReference(std::move(map));
    std::vector<std::uint8_t> bytes(kSettingsMapReferenceSize);
    WriteLe(std::span<std::uint8_t>(bytes), 0, reference.object);
    WriteLe(std::span<std::uint8_t>(bytes), 4, reference.counter);
    return bytes;
}

void NotificationQueue::Push(std::vector<std::uint8_t> data)
{
    const std::scoped_lock guard(m_lock);
    m_pending.push_back({std::move(data), nullptr});
}

// The map must not be null: Pop would take the entry for a bytes entry and hand out empty data.
void NotificationQueue::Push(std::shared_ptr<CSettingsMap> map)
{
    const std::scoped_lock guard(m_lock);
    m_pending.push_back({{}, std::move(map)});
}

std::optional<std::vector<std::uint8_t>> NotificationQueue::Pop()
{
    const std::scoped_lock guard(m_lock);
    if (m_pending.empty())
        return std::nullopt;
    Pending next = std::move(m_pending.front());
    m_pending.pop_front();
    if (next.map)
        return PublishedReference(std::move(next.map));
    // Empty bytes still give an optional with a value, unlike the nullopt of an empty queue.
    return std::move(next.data);
}



bool NotificationQueue::Empty()
{
    // The answer may be outdated once the lock is released; Pop makes its own check.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pending.empty();
}

}  // namespace qor::service
