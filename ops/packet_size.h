// The size of one packet in a context's queue, which bounds every read into a caller's buffer.
// The application sized its buffers by the layout it gave (lcPktData at open, set and restore):
// that layout, and nothing the service answers, is the bound. It is kept until the context is
// closed, however many contexts are open.
#pragma once

#include <cstdint>
#include <optional>

#include "include/wintab.h"

// Bytes of one PACKET with the items of `data`, in PACKET order; `mode` (relative items) changes
// values, never widths.
std::uint32_t PacketSizeOf(WTPKT data, WTPKT mode);

// The layout this process gave the context; false (traced) when there was no memory to keep it,
// and then the context's queue cannot be read.
bool RememberPacketLayout(HCTX hCtx, WTPKT data, WTPKT mode);
void ForgetPacketLayout(HCTX hCtx);

// The context's packet size by the layout this process gave it. A per-tablet handle of a context
// this process opened on all tablets has that context's layout. Nothing (traced) for a handle this
// process did not open: its buffers were sized by no layout the library knows.
std::optional<std::uint32_t> ContextPacketSize(HCTX hCtx);
