// What the layers above the link do with the relay: they rewrite the messages it posts (the
// application knows its contexts by handles of its own) and, when the service ends while the
// application holds contexts, bring those contexts over to the next service. The link cannot
// include those layers; they install these once, before the first context exists.
#pragma once

#include "link/notification.h"

struct RelayHooks {
    // Rewrites a message for the application; false drops it.
    bool (*mapMessage)(NotificationMessage& message) = nullptr;
    // True while the application holds contexts that a new service would have to reopen.
    bool (*contextsOpen)() = nullptr;
    // Connects to the service now running and reopens the contexts there; true once every
    // context lives on the channel in place.
    bool (*recover)() = nullptr;
};

void InstallRelayHooks(const RelayHooks& hooks);

bool MapRelayedMessage(NotificationMessage& message);
bool ContextsWaitForService();
bool RecoverContextsOnNewService();
