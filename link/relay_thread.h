// The library's one thread of its own, per channel: it fetches the service's notifications and
// posts their window messages, so messages keep flowing while application threads wait in a
// Wintab call.
#pragma once

#include <windows.h>

#include <cstdint>

// Starts the relay thread of the channel `generation`; its handle, or null when it could not
// start (the channel then works without notifications). Called with the channel lock held.
HANDLE StartRelayThread(uint32_t generation);

DWORD WINAPI RelayThread(LPVOID generation);
