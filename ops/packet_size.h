// The size of one packet in a context's queue, which bounds every read into a caller's buffer.
// The application sized its buffers by the layout it gave (lcPktData at open, set and restore):
// that layout, and nothing the service answers, is the bound. It is kept until the context is
// closed, however many contexts are open.
#pragma once

#include <cstdint>
#include <optional>

#include "include/wintab.h"

// Bytes of one PACKET with the items of `data`, in PACKET order, as the wire carries it: every
// item one 32-bit word, orientation and rotation three; `mode` (relative items) changes values,
// never widths.
constexpr std::uint32_t PacketSizeOf(WTPKT data, WTPKT /*mode*/)
{
    std::uint32_t size = 0;
    for (WTPKT item = PK_CONTEXT; item <= PK_ROTATION; item <<= 1) {
        if ((data & item) != 0)
            size += item == PK_ORIENTATION || item == PK_ROTATION ? 12 : 4;
    }
    return size;
}

// The same PACKET as this process's application lays it out. pkContext, first when present, is
// an HCTX: in a 64-bit process 8 bytes, which moves the other items 4 bytes on and pads the
// record to a multiple of 8. Without it, and in a 32-bit process, it is the wire's record.
constexpr std::uint32_t kWireContextBytes = 4;
constexpr std::uint32_t NativePacketSizeOf(WTPKT data, WTPKT mode)
{
    const std::uint32_t wire = PacketSizeOf(data, mode);
    if ((data & PK_CONTEXT) == 0)
        return wire;
    const std::uint32_t unpadded = wire - kWireContextBytes + sizeof(HCTX);
    return (unpadded + alignof(HCTX) - 1) / alignof(HCTX) * alignof(HCTX);
}

// One packet of a context on the wire and in the application's buffer.
struct PacketSizes {
    std::uint32_t wire = 0;
    std::uint32_t native = 0;
    bool context = false;  // pkContext is the first item
};

// The layout this process gave the context; false (traced) when there was no memory to keep it,
// and then the context's queue cannot be read.
bool RememberPacketLayout(HCTX hCtx, WTPKT data, WTPKT mode);
void ForgetPacketLayout(HCTX hCtx);

// The size of one of the context's packets, on the wire and in the application's buffer, by the
// layout this process gave it. A per-tablet handle of a context this process opened on all
// tablets has that context's layout. Nothing (traced) for a handle this process did not open: its
// buffers were sized by no layout the library knows.
std::optional<PacketSizes> ContextPacketSize(HCTX hCtx);
