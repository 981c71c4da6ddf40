#include "link/relay_hooks.h"

#include <atomic>

namespace {

std::atomic<bool (*)(NotificationMessage&)> g_mapMessage{nullptr};
std::atomic<bool (*)()> g_contextsOpen{nullptr};
std::atomic<bool (*)()> g_recover{nullptr};

}  // namespace

void InstallRelayHooks(const RelayHooks& hooks)
{
    g_mapMessage = hooks.mapMessage;
    g_contextsOpen = hooks.contextsOpen;
    g_recover = hooks.recover;
}

bool MapRelayedMessage(NotificationMessage& message)
{
    const auto map = g_mapMessage.load();
    return map ? map(message) : true;
}

bool ContextsWaitForService()
{
    const auto open = g_contextsOpen.load();
    return open && open();
}

bool RecoverContextsOnNewService()
{
    const auto recover = g_recover.load();
    return !recover || recover();
}
