#include "service/model/context_messages.h"

#include "include/wintab.h"
#include "link/vocabulary.h"
#include "service/model/key_resolver.h"
#include "service/model/value_bytes.h"

namespace qor::service::model {
namespace {

constexpr std::size_t kOptionsOffset = 0;
constexpr std::size_t kMessageBaseOffset = 2;
constexpr std::size_t kWindowOffset = 8;
constexpr std::uint16_t kEnabled = 0;


void Announce(ObjectTree& tree, TabletObject& tablet, ContextObject& context, std::uint32_t message)
{
    if (SpeaksForContext(tree, context))
        PostToOwner(tree, context, message, ApplicationHandle(tablet, context), ContextStatus(tablet, context));
}

}  // namespace

ContextOwner OwnerOf(const ContextObject& context)
{
    const auto found = context.values.find(EParameterIDPlatformData);
    if (found == context.values.end())
        return {};
    // The offsets are fixed places in the stored platform data: options and message base take 2
    // bytes each, the window a full number.
    const Bytes& platform = found->second;
    return {NumberAt(platform, kWindowOffset), static_cast<std::uint16_t>(NumberAt(platform, kMessageBaseOffset, 2)),
            static_cast<std::uint16_t>(NumberAt(platform, kOptionsOffset, 2))};
}

std::uint32_t StoredNumber(const ContextObject& context, std::int32_t parameter)
{
    const auto found = context.values.find(parameter);
    return found == context.values.end() ? 0 : NumberAt(found->second, 0);
}

std::uint32_t ApplicationHandle(const TabletObject& tablet, const ContextObject& context)
{
    return context.spansAll ? context.number + 1u : ContextHandle(tablet.systemId, context.number);
}

// Compares addresses, so the context must be the object inside the tree; a copied ContextObject
// that spans all tablets would never match.
bool SpeaksForContext(ObjectTree& tree, const ContextObject& context)
{
    return !context.spansAll || ActiveContext(tree, context.number + 1u).second == &context;
}

std::uint32_t ContextStatus(const TabletObject& tablet, const ContextObject& context)
{
    // A context with no stored status reads as 0 and so counts as enabled.
    const bool disabled = StoredNumber(context, EParameterIDStatus) != kEnabled;
    const bool onTop = !tablet.contexts.empty() && &tablet.contexts.front() == &context;
    return (disabled ? CXS_DISABLED : 0) | (onTop ? CXS_ONTOP : 0);
}

void PostToOwner(ObjectTree& tree, const ContextObject& context, std::uint32_t message, std::uint32_t wparam,
                 std::uint32_t lparam)
{
    const ContextOwner owner = OwnerOf(context);
    if (owner.window == 0)
        return;
    // The message keeps its distance from the default base: WT_CTXOPEN is WT_DEFBASE + 1, so an
    // owner with base 0x8000 gets 0x8001.
    const std::uint32_t number = owner.messageBase + (message - WT_DEFBASE);
    tree.outbox.push_back({context.owner, {owner.window, number, wparam, lparam}});
}

void AnnounceSet(ObjectTree& tree, TabletObject& tablet, ContextObject& context, std::int32_t parameter)
{
    // The flag is raised even if no message is queued, as for a silent copy. An origin set before
    // the first status announces nothing.
    if (parameter == EParameterIDStatus && !context.announced) {
        context.announced = true;
        Announce(tree, tablet, context, WT_CTXOPEN);
    } else if (context.announced && (parameter == EParameterIDStatus || parameter == EParameterIDOrigin)) {
        Announce(tree, tablet, context, WT_CTXUPDATE);
    }
}

// Call this while the context is still in its tablet's list: the handle lookup and the on-top test
// both search there.
void AnnounceClose(ObjectTree& tree, TabletObject& tablet, ContextObject& context)
{
    if (context.announced)
        Announce(tree, tablet, context, WT_CTXCLOSE);
}

void AnnounceOverlap(ObjectTree& tree, TabletObject& tablet, ContextObject& context)
{
    if (context.announced)
        Announce(tree, tablet, context, WT_CTXOVERLAP);
}

}  // namespace qor::service::model
