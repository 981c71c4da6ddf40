// The one way every operation reaches the tablet service: the version gate, the lazy channel
// setup (waiting for the Windows service when it is starting), one exchange under the channel
// lock, and the teardown of a channel that stopped answering.
#pragma once

#include <windows.h>

#include <cstdint>

#include "link/answer_records.h"

class CEventPacket;

// The answer's data size, or 0xFFFF on any failure. `queueCapacity` bounds the packets a queue
// read may bring back into the buffer its request names.
uint32_t SimpleTAAEventCall(CEventPacket& packet, uint32_t queueCapacity = 0);

// One exchange without the version gate: the service's status, or a link failure (0x101,
// 0x600, 0x1000, 0xFFFF for an answer that is not a packet image).
uint16_t ActualTAAEventCall(CEventPacket& packet, bool showBox, uint32_t queueCapacity = 0);

// A whole image from the caller's buffer: the answer's image size (copied back when it fits in
// `size`), 0 on failure; with no buffer, the largest image the data area takes.
uint32_t RawTAAEventCall(void* buffer, uint32_t size, bool showBox);

uint16_t SetupSharedMemoryClient(bool showBox);
bool WaitForService(DWORD timeout, bool& stopped, bool& running);
uint16_t GetDriverVersion(VersionRecord& version, bool showBox);
uint16_t GetSelfVersion(VersionRecord& version);

// Counts the channels this process has built; 0 while there is none, or while the one in place
// has been closed by its service and the next request will build another. What a service said
// under one channel may not hold under the next: the service may have been replaced.
uint32_t ChannelGeneration();
// The same without the channel lock, as a hint: a caller that finds it changed asks again under
// its own lock.
uint32_t ChannelGenerationHint();
// Builds a channel unless one is in place (replacing one its service closed), without a message
// box: its generation, 0 when no service answered.
uint32_t ConnectChannel();

// Process detach: stops the relay thread (unless detach runs on it), closes the channel and
// the quit event.
// Runs when no other thread can be inside the library, so it takes no lock.
void ShutdownServiceLink();
