#include "link/notification.h"

#include "diag/trace.h"
#include "link/event_packet.h"
#include "link/wire_values.h"
#include "settings/map_references.h"
#include "settings/settings_archive.h"
#include "settings/settings_containers.h"

namespace {

// A service in another process sends the map as an archive; one in this process may send a
// reference to a map it registered here. A reference is never turned into a pointer unless the
// registry knows it.
std::shared_ptr<CSettingsMap> NotificationMap(CEventPacket& packet)
{
    if (packet.DataSize > 0 && packet.Buffer && packet.Buffer[0] == qor::archive::kMap)
        return CSettingsMap::CastToMap(
            qor::ReadFromASN1Binary(std::span<const uint8_t>(packet.Buffer, packet.DataSize)));
    const SettingsMapReference reference = packet.UnPackData(SettingsMapReference{});
    if (reference == SettingsMapReference{})
        return {};
    std::shared_ptr<CSettingsMap> map = qor::TakeMapReference(reference);
    if (!map)
        TRACE_DEBUG("Notification map 0x%08lX is not one of this process\r\n",
                    static_cast<unsigned long>(reference.object));
    return map;
}

std::uint32_t Low32(const CSettingsMap& map, const char* key)
{
    return static_cast<std::uint32_t>(IntegerForKey(map, key, 0));
}

}  // namespace

NotificationMessage ReadNotification(CEventPacket& packet)
{
    const std::shared_ptr<CSettingsMap> map = NotificationMap(packet);
    if (!map)
        return {};
    return {WindowFromWire(Low32(*map, "HWND")), Low32(*map, "MSG"), Low32(*map, "WPARAM"),
            LParamFromWire(Low32(*map, "LPARAM"))};
}
