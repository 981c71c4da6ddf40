#include "ops/packet_size.h"

#include <new>
#include <vector>

#include "access/handles.h"
#include "access/tablet_range.h"
#include "diag/short_lock.h"
#include "diag/trace.h"

namespace {

struct Layout {
    std::uint32_t handle = 0;
    WTPKT data = 0;
    WTPKT mode = 0;
};

// One entry for each context this process holds open. Built at load, before any thread can read
// a queue.
struct LayoutTable {
    CShortLock lock;
    std::vector<Layout> entries;
};
LayoutTable g_layouts;

Layout* Find(std::uint32_t handle)
{
    for (Layout& entry : g_layouts.entries) {
        if (entry.handle == handle)
            return &entry;
    }
    return nullptr;
}

std::optional<Layout> Remembered(std::uint32_t handle)
{
    StShortLock guard(g_layouts.lock);
    if (const Layout* entry = Find(handle))
        return *entry;
    // The copy on one tablet of a context opened on all of them has the context's layout.
    if (!SpansAllTablets(handle))
        if (const Layout* entry = Find(handle & 0x7FF))
            return *entry;
    return std::nullopt;
}

}  // namespace

bool RememberPacketLayout(HCTX hCtx, WTPKT data, WTPKT mode)
{
    const Layout layout{HCtxValue(hCtx), data, mode};
    StShortLock guard(g_layouts.lock);
    if (Layout* entry = Find(layout.handle)) {
        *entry = layout;
        return true;
    }
    try {
        g_layouts.entries.push_back(layout);
    } catch (const std::bad_alloc&) {
        TRACE_DEBUG("RememberPacketLayout - no memory for hCtx %u\r\n", static_cast<unsigned>(layout.handle));
        return false;
    }
    return true;
}

void ForgetPacketLayout(HCTX hCtx)
{
    const std::uint32_t handle = HCtxValue(hCtx);
    StShortLock guard(g_layouts.lock);
    std::erase_if(g_layouts.entries, [&](const Layout& entry) { return entry.handle == handle; });
}

std::optional<PacketSizes> ContextPacketSize(HCTX hCtx)
{
    const std::uint32_t handle = HCtxValue(hCtx);
    const std::optional<Layout> layout = Remembered(handle);
    if (!layout) {
        TRACE_DEBUG("ContextPacketSize - hCtx %u was not opened by this process\r\n", static_cast<unsigned>(handle));
        return std::nullopt;
    }
    return PacketSizes{PacketSizeOf(layout->data, layout->mode), NativePacketSizeOf(layout->data, layout->mode),
                       (layout->data & PK_CONTEXT) != 0};
}
