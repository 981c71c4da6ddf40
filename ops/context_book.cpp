#include "ops/context_book.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "access/handles.h"
#include "access/tablet_range.h"
#include "diag/short_lock.h"
#include "diag/trace.h"
#include "link/relay_hooks.h"
#include "link/request_path.h"
#include "ops/operations.h"
#include "ops/packet_size.h"

namespace {

constexpr std::uint32_t kContextField = 0x7FF;  // context number + 1, and the default flag
constexpr std::uint32_t kTabletField = 0xF800;
constexpr std::uint32_t kHighestNumberField = 0x3FF;
// Offsets from lcMsgBase of the messages that name a context, and where they carry it.
constexpr UINT kPacketOffset = 0, kCtxCloseOffset = 2, kLastStateOffset = 4, kInfoChangeOffset = 6,
               kLastContextOffset = 8;

struct BookEntry {
    std::uint32_t application = 0;
    std::uint32_t service = 0;
    std::uint32_t generation = 0;  // of the channel the service handle belongs to
    LOGCONTEXTA record{};
    HWND owner = nullptr;
    bool enabled = false;
    std::int64_t rank = 0;  // overlap order: higher is nearer the top
    int queueSize = 0;      // 0 until the application sizes the queue
    TabletsSeen tablets;    // by the context's last open
};

struct Book {
    CShortLock lock;      // the fields below
    CShortLock recovery;  // one thread brings the book over at a time
    std::vector<BookEntry> entries;
    std::int64_t top = 0;
    std::int64_t bottom = 0;
    std::atomic<bool> recovering{false};
    std::atomic<bool> empty{true};
};
Book g_book;

std::uint32_t Value(HCTX hCtx) { return HCtxValue(hCtx); }
HCTX AsHCtx(std::uint32_t value) { return reinterpret_cast<HCTX>(static_cast<std::uintptr_t>(value)); }

struct Match {
    BookEntry* entry = nullptr;
    std::uint32_t tabletBits = 0;  // of a per-tablet handle of a context on all tablets
};

// The entry whose handle in `field` is `handle`; or, for a per-tablet handle, the all-tablets
// context it is a copy of. With `generation` not 0, only entries living on that channel.
std::optional<Match> FindBy(std::uint32_t BookEntry::*field, std::uint32_t handle, std::uint32_t generation)
{
    const auto eligible = [&](const BookEntry& entry) { return generation == 0 || entry.generation == generation; };
    for (BookEntry& entry : g_book.entries)
        if (entry.*field == handle && eligible(entry))
            return Match{&entry, 0};
    if (SpansAllTablets(handle))
        return std::nullopt;
    for (BookEntry& entry : g_book.entries)
        if (SpansAllTablets(entry.*field) && entry.*field == (handle & kContextField) && eligible(entry))
            return Match{&entry, handle & kTabletField};
    return std::nullopt;
}

std::uint32_t Mapped(const Match& match, std::uint32_t BookEntry::*field) { return match.entry->*field | match.tabletBits; }

// The service's handle, unless the application knows another context by it: then a number on the
// same tablet that neither side uses, from the top down, where the service starts last.
std::uint32_t UnusedApplicationHandle(std::uint32_t service)
{
    if (!FindBy(&BookEntry::application, service, 0))
        return service;
    for (std::uint32_t number = kHighestNumberField; number > 0; --number) {
        const std::uint32_t candidate = (service & kTabletField) | number;
        if (!FindBy(&BookEntry::application, candidate, 0) && !FindBy(&BookEntry::service, candidate, 0))
            return candidate;
    }
    return service;
}

BookEntry* EntryOf(HCTX application)
{
    const std::optional<Match> match = FindBy(&BookEntry::application, Value(application), 0);
    return match && match->tabletBits == 0 ? match->entry : nullptr;
}

template <class Edit>
void ChangeEntry(HCTX application, Edit&& change)
{
    StShortLock guard(g_book.lock);
    if (BookEntry* entry = EntryOf(application))
        change(*entry);
}

// A message to the owner of a context of this process: never to another process's window.
void PostToOwner(HWND owner, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD process = 0;
    if (!owner || !GetWindowThreadProcessId(owner, &process) || process != GetCurrentProcessId())
        return;
    PostMessageA(owner, message, wParam, lParam);
}

bool MapMessage(NotificationMessage& message)
{
    StShortLock guard(g_book.lock);
    for (const BookEntry& entry : g_book.entries) {
        const UINT offset = message.message - entry.record.lcMsgBase;
        if (entry.owner != message.window || offset > kLastContextOffset || offset == kInfoChangeOffset)
            continue;
        const bool recovering = g_book.recovering;
        // A reopen is no news to the application: its context was open all along.
        if (recovering && offset > kPacketOffset && offset <= kLastStateOffset)
            return false;
        const bool inLParam = offset == kPacketOffset || offset > kInfoChangeOffset;
        const auto handle = static_cast<std::uint32_t>(inLParam ? message.lParam : message.wParam);
        const std::optional<Match> match = FindBy(&BookEntry::service, handle, ChannelGenerationHint());
        if (!match)
            return !recovering;
        const std::uint32_t application = Mapped(*match, &BookEntry::application);
        if (inLParam)
            message.lParam = static_cast<LPARAM>(application);
        else
            message.wParam = static_cast<WPARAM>(application);
        return true;
    }
    return true;
}

bool ContextsOpen() { return !g_book.empty; }

void InstallHooksOnce()
{
    static std::atomic<bool> installed{false};
    if (!installed.exchange(true))
        InstallRelayHooks({MapMessage, ContextsOpen, BringContextsOver});
}

bool AllLiveOn(std::uint32_t generation)
{
    StShortLock guard(g_book.lock);
    return std::all_of(g_book.entries.begin(), g_book.entries.end(),
                       [&](const BookEntry& entry) { return entry.generation == generation; });
}

// The entries an older channel holds, bottom of the overlap order first, their packet layouts
// forgotten (unless a context of the new channel goes by the same handle).
std::vector<BookEntry> StaleEntries(std::uint32_t generation)
{
    StShortLock guard(g_book.lock);
    std::vector<BookEntry> stale;
    for (const BookEntry& entry : g_book.entries)
        if (entry.generation != generation)
            stale.push_back(entry);
    std::sort(stale.begin(), stale.end(), [](const BookEntry& a, const BookEntry& b) { return a.rank < b.rank; });
    for (const BookEntry& entry : stale)
        if (!FindBy(&BookEntry::service, entry.service, generation))
            ForgetPacketLayout(AsHCtx(entry.service));
    return stale;
}

enum class Reopen { Done, TabletsChanged, Refused, ChannelLost };

// Opens the entry's context again on channel `generation`, disabled until the book maps its new
// handle, so that no packet comes under a handle the application does not know.
Reopen ReopenOne(const BookEntry& old, std::uint32_t generation)
{
    LOGCONTEXTA record = old.record;
    TabletsSeen seen;
    const HCTX opened = _WTOpen(old.owner, &record, FALSE, &seen);
    if (ChannelGeneration() != generation)
        return Reopen::ChannelLost;
    if (!opened)
        return Reopen::Refused;
    if (old.queueSize != 0)
        _WTQueueSizeSet(opened, old.queueSize);
    ChangeEntry(AsHCtx(old.application), [&](BookEntry& entry) {
        entry.service = Value(opened);
        entry.generation = generation;
        entry.tablets = seen;
    });
    if (old.enabled)
        _WTEnable(opened, TRUE);
    return seen == old.tablets ? Reopen::Done : Reopen::TabletsChanged;
}

void Refuse(const BookEntry& old)
{
    TRACE_DEBUG("BringContextsOver - the new service refused hCtx %u\r\n", static_cast<unsigned>(old.application));
    {
        StShortLock guard(g_book.lock);
        std::erase_if(g_book.entries, [&](const BookEntry& entry) { return entry.application == old.application; });
        g_book.empty = g_book.entries.empty();
    }
    PostToOwner(old.owner, old.record.lcMsgBase + kCtxCloseOffset, static_cast<WPARAM>(old.application), 0);
}

// Every owner hears once, at each of its message bases, that the tablets changed.
void TellOwnersTabletsChanged()
{
    std::vector<std::pair<HWND, UINT>> told;
    {
        StShortLock guard(g_book.lock);
        for (const BookEntry& entry : g_book.entries)
            told.emplace_back(entry.owner, entry.record.lcMsgBase);
    }
    std::sort(told.begin(), told.end());
    told.erase(std::unique(told.begin(), told.end()), told.end());
    for (const auto& [owner, base] : told)
        PostToOwner(owner, base + kInfoChangeOffset, 0, MAKELPARAM(WTI_DEVICES, 0));
}

struct RecoveringFlag {
    RecoveringFlag() { g_book.recovering = true; }
    ~RecoveringFlag() { g_book.recovering = false; }
};

}  // namespace

HCTX EnterContext(HCTX opened, HWND owner, const LOGCONTEXTA& record, BOOL enabled, const TabletsSeen& seen)
{
    if (!opened)
        return nullptr;
    const std::uint32_t generation = ChannelGeneration();
    InstallHooksOnce();
    StShortLock guard(g_book.lock);
    BookEntry entry;
    entry.service = Value(opened);
    entry.application = UnusedApplicationHandle(entry.service);
    entry.generation = generation;
    entry.record = record;
    entry.owner = owner;
    entry.enabled = enabled != FALSE;
    entry.rank = ++g_book.top;
    entry.tablets = seen;
    try {
        g_book.entries.push_back(entry);
    } catch (const std::bad_alloc&) {
        TRACE_DEBUG("EnterContext - no memory for hCtx %u\r\n", static_cast<unsigned>(entry.service));
        return opened;
    }
    g_book.empty = false;
    return AsHCtx(entry.application);
}

void LeaveContext(HCTX application)
{
    StShortLock guard(g_book.lock);
    std::erase_if(g_book.entries, [&](const BookEntry& entry) { return entry.application == Value(application); });
    g_book.empty = g_book.entries.empty();
}

void NoteContextSet(HCTX application, const LOGCONTEXTA& record)
{
    // The context stays on the tablets it was opened on: an all-tablets context's record read
    // back names its first tablet.
    ChangeEntry(application, [&](BookEntry& entry) {
        const UINT device = entry.record.lcDevice;
        entry.record = record;
        entry.record.lcDevice = device;
    });
}

void NoteContextEnabled(HCTX application, BOOL enabled)
{
    ChangeEntry(application, [&](BookEntry& entry) { entry.enabled = enabled != FALSE; });
}

void NoteContextOverlap(HCTX application, BOOL toTop)
{
    ChangeEntry(application, [&](BookEntry& entry) { entry.rank = toTop ? ++g_book.top : --g_book.bottom; });
}

void NoteContextQueueSize(HCTX application, int packets)
{
    ChangeEntry(application, [&](BookEntry& entry) { entry.queueSize = packets; });
}

HCTX ServiceContext(HCTX application)
{
    if (g_book.empty || !application)
        return application;
    BringContextsOver();
    StShortLock guard(g_book.lock);
    const std::optional<Match> match = FindBy(&BookEntry::application, Value(application), 0);
    return match ? AsHCtx(Mapped(*match, &BookEntry::service)) : application;
}

HCTX ApplicationContext(HCTX service)
{
    if (g_book.empty || !service)
        return service;
    StShortLock guard(g_book.lock);
    const std::optional<Match> match = FindBy(&BookEntry::service, Value(service), ChannelGenerationHint());
    return match ? AsHCtx(Mapped(*match, &BookEntry::application)) : service;
}

void ApplicationPacketContexts(std::uint8_t* packets, std::uint32_t count, std::uint32_t packetSize)
{
    if (g_book.empty)
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t* const field = packets + std::size_t{i} * packetSize;
        HCTX context = nullptr;
        std::memcpy(&context, field, sizeof context);
        context = ApplicationContext(context);
        std::memcpy(field, &context, sizeof context);
    }
}

bool BringContextsOver()
{
    if (g_book.empty)
        return true;
    const std::uint32_t hint = ChannelGenerationHint();
    if (hint != 0 && AllLiveOn(hint))
        return true;
    StShortLock recovery(g_book.recovery);
    const std::uint32_t generation = ConnectChannel();
    if (generation == 0)
        return false;
    const std::vector<BookEntry> stale = StaleEntries(generation);
    if (stale.empty())
        return true;
    bool tabletsChanged = false;
    {
        RecoveringFlag flag;
        for (const BookEntry& old : stale) {
            const Reopen reopened = ReopenOne(old, generation);
            if (reopened == Reopen::ChannelLost)
                return false;
            if (reopened == Reopen::Refused)
                Refuse(old);
            tabletsChanged |= reopened == Reopen::TabletsChanged;
        }
    }
    if (tabletsChanged)
        TellOwnersTabletsChanged();
    TRACE_DEBUG("BringContextsOver - %u contexts on channel %u\r\n", static_cast<unsigned>(stale.size()),
                static_cast<unsigned>(generation));
    return AllLiveOn(generation);
}
