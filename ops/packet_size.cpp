#include "ops/packet_size.h"

#include <array>

#include "access/handles.h"
#include "access/service_data.h"
#include "access/service_values.h"
#include "diag/short_lock.h"
#include "diag/trace.h"
#include "link/request_path.h"

namespace {

struct ItemWidth {
    WTPKT item;
    std::uint32_t bytes;
};

// PACKET's items in their order; every other item is one 32-bit word.
constexpr ItemWidth kWideItems[] = {{PK_ORIENTATION, 12}, {PK_ROTATION, 12}};
constexpr WTPKT kLastItem = PK_ROTATION;

struct Layout {
    std::uint32_t handle = 0;
    WTPKT data = 0;
    WTPKT mode = 0;
    // 0 for a layout this process gave (it sized its buffers by it); otherwise the channel over
    // which the service answered it, and it holds no longer than that channel does.
    std::uint32_t answeredOnChannel = 0;
    bool used = false;
};

// A process holds a handful of contexts; past this many the oldest entry gives way, and a read
// on its handle asks the service again.
constexpr std::size_t kRememberedLayouts = 64;

struct LayoutTable {
    CShortLock lock;
    std::array<Layout, kRememberedLayouts> entries{};
    std::size_t nextVictim = 0;
};

// Built at load, before any thread can read a queue.
LayoutTable g_layouts;

Layout* Find(std::uint32_t handle)
{
    for (Layout& entry : g_layouts.entries) {
        if (entry.used && entry.handle == handle)
            return &entry;
    }
    return nullptr;
}

Layout& FreeOrOldest()
{
    for (Layout& entry : g_layouts.entries) {
        if (!entry.used)
            return entry;
    }
    Layout& victim = g_layouts.entries[g_layouts.nextVictim];
    g_layouts.nextVictim = (g_layouts.nextVictim + 1) % kRememberedLayouts;
    return victim;
}

std::optional<Layout> Remembered(std::uint32_t handle)
{
    StShortLock guard(g_layouts.lock);
    const Layout* entry = Find(handle);
    if (entry == nullptr)
        return std::nullopt;
    return *entry;
}

void Remember(const Layout& layout)
{
    StShortLock guard(g_layouts.lock);
    Layout* entry = Find(layout.handle);
    if (entry == nullptr)
        entry = &FreeOrOldest();
    *entry = layout;
}

std::optional<WTPKT> ContextWord(std::uint32_t systemId, std::uint32_t handle, std::int32_t parameter)
{
    return ExactValue<std::uint32_t>([&](std::uint32_t size, void* bytes) {
        return ProcessCtxIDData(ECommand::Get, systemId, handle, parameter, size, bytes, 0);
    });
}

}  // namespace

std::uint32_t PacketSizeOf(WTPKT data, WTPKT /*mode*/)
{
    std::uint32_t size = 0;
    for (WTPKT item = 1; item <= kLastItem; item <<= 1) {
        if ((data & item) == 0)
            continue;
        std::uint32_t width = 4;
        for (const ItemWidth& wide : kWideItems) {
            if (wide.item == item)
                width = wide.bytes;
        }
        size += width;
    }
    return size;
}

void RememberPacketLayout(HCTX hCtx, WTPKT data, WTPKT mode) { Remember({HCtxValue(hCtx), data, mode, 0, true}); }

void ForgetPacketLayout(HCTX hCtx)
{
    const std::uint32_t handle = HCtxValue(hCtx);
    StShortLock guard(g_layouts.lock);
    if (Layout* entry = Find(handle))
        *entry = {};
}

std::optional<std::uint32_t> ContextPacketSize(HCTX hCtx)
{
    const std::uint32_t handle = HCtxValue(hCtx);
    // A new service may hand out the same handle for a context of another layout.
    if (const auto entry = Remembered(handle);
        entry && (entry->answeredOnChannel == 0 || entry->answeredOnChannel == ChannelGeneration()))
        return PacketSizeOf(entry->data, entry->mode);
    // The service keeps the layout on each tablet's copy; a context on all tablets has the same
    // one everywhere, and its copy on the first tablet stands for it.
    std::int32_t systemId = GetHCtxTabletIndex(handle);
    std::uint32_t perTablet = handle;
    if (systemId == -1) {
        systemId = GetTabletSystemID(0);
        perTablet = MakeHCtx(systemId, GetHCtxContextIndex(handle));
    }
    if (systemId == -1) {
        TRACE_DEBUG("ContextPacketSize - no first tablet for hCtx %u\r\n", static_cast<unsigned>(handle));
        return std::nullopt;
    }
    const auto data = ContextWord(static_cast<std::uint32_t>(systemId), perTablet, EParameterIDPacketData);
    const auto mode =
        data ? ContextWord(static_cast<std::uint32_t>(systemId), perTablet, EParameterIDPacketMode) : std::nullopt;
    if (!mode) {
        TRACE_DEBUG("ContextPacketSize - packet layout of hCtx %u unknown\r\n", static_cast<unsigned>(handle));
        return std::nullopt;
    }
    // With the channel it came over already gone, the answer serves this read alone.
    if (const std::uint32_t channel = ChannelGeneration(); channel != 0)
        Remember({handle, *data, *mode, channel, true});
    return PacketSizeOf(*data, *mode);
}
