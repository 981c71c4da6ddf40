// The size of one packet in a context's queue, which bounds every read into a caller's buffer.
// The library measures nothing the service sends: it knows the layout from the context's
// lcPktData, remembered from this process's own open, set and restore, or read from the service
// once per channel for a handle it has not seen.
#pragma once

#include <cstdint>
#include <optional>

#include "include/wintab.h"

// Bytes of one PACKET with the items of `data`, in PACKET order; `mode` (relative items) changes
// values, never widths.
std::uint32_t PacketSizeOf(WTPKT data, WTPKT mode);

void RememberPacketLayout(HCTX hCtx, WTPKT data, WTPKT mode);
void ForgetPacketLayout(HCTX hCtx);

// The context's packet size: remembered, or asked of the service (lcPktData and lcPktMode of the
// copy the handle names) and then remembered for as long as the channel it came over lasts.
// Nothing when the service cannot say.
std::optional<std::uint32_t> ContextPacketSize(HCTX hCtx);
