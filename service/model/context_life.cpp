#include "service/model/context_life.h"

#include <algorithm>

#include "service/model/context_messages.h"
#include "service/model/rule_answers.h"

namespace qor::service::model {
namespace {

constexpr std::size_t kCreationRecordSize = 8;  // application object, process id
constexpr std::uint32_t kOneTablet = 0;
constexpr std::uint32_t kAllTablets = 0xFFFFFFFF;
constexpr std::uint16_t kOnTop = 0x0004;         // CXS_ONTOP
constexpr std::uint16_t kSystemOption = 0x0001;  // CXO_SYSTEM in the mapping options
constexpr std::size_t kPropertyHeader = 15;      // a property record's bytes before its data
constexpr std::size_t kPropertyLengthOffset = 8;

bool NumberTaken(const TabletObject& tablet, std::uint32_t number)
{
    return std::ranges::any_of(tablet.contexts, [&](const ContextObject& c) { return c.number == number; });
}

// A new context goes on top, with the lowest number the tablet has free. The copies of a context
// on all tablets are renumbered alike by the library.
Answer Create(TabletObject& tablet, const Request& request)
{
    if (request.data.size() != kCreationRecordSize || (KeyValue(request) != kOneTablet && KeyValue(request) != kAllTablets))
        return kNotThisCommand;
    if (tablet.contexts.size() >= kMaxContexts)
        return kServiceFull;
    std::uint16_t number = 0;
    while (NumberTaken(tablet, number))
        ++number;
    ContextObject context{number, request.client, NewContextValues(tablet), {}};
    context.spansAll = KeyValue(request) == kAllTablets;
    tablet.contexts.insert(tablet.contexts.begin(), std::move(context));
    Bytes answer = request.data;
    const Bytes handle = Le(ContextHandle(tablet.systemId, number));
    std::ranges::copy(handle, answer.begin());
    return {kStatusSuccess, answer, {}};
}

// The key value names the context by its number; the data is the number it is to take.
Answer Renumber(TabletObject& tablet, const Request& request)
{
    if (request.data.size() != kActiveContextRenumberSize)
        return kNotThisCommand;
    const std::uint32_t target = request.data[0] | request.data[1] << 8;
    const auto context = std::ranges::find(tablet.contexts, KeyValue(request), &ContextObject::number);
    if (context == tablet.contexts.end())
        return kNoSuchObject;
    if (target >= kContextNumberLimit || (target != context->number && NumberTaken(tablet, target)))
        return kNotThisCommand;
    context->number = static_cast<std::uint16_t>(target);
    return {kStatusSuccess, request.data, {}};
}

Answer Destroy(ObjectTree& tree, TabletObject& tablet, const Request& request)
{
    ContextObject* context = ContextByHandle(tablet, KeyValue(request));
    if (request.chain.back().mode != kAddressByHandle || context == nullptr)
        return kNoSuchObject;
    AnnounceClose(tree, tablet, *context);
    tablet.contexts.erase(tablet.contexts.begin() + (context - tablet.contexts.data()));
    return {};
}

}  // namespace

Answer ContextLife(ObjectTree& tree, const Target& target, const Request& request)
{
    switch (request.command) {
    case ECommand::Create:
        return Create(*target.tablet, request);
    case ECommand::Set:
        return Renumber(*target.tablet, request);
    case ECommand::Destroy:
        return Destroy(tree, *target.tablet, request);
    default:
        return kNotThisCommand;
    }
}

Answer ContextOverlap(ObjectTree& tree, const Target& target, const Request& request)
{
    std::vector<ContextObject>& contexts = target.tablet->contexts;
    ContextObject* context = ContextByHandle(*target.tablet, KeyValue(request));
    if (context == nullptr)
        return kNoSuchObject;
    if (IsRead(request.command))
        return {kStatusSuccess, Le(static_cast<std::uint16_t>(context == contexts.data() ? kOnTop : 0)), {}};
    if (request.command != ECommand::Set || request.data.size() != 2)
        return kNotThisCommand;
    const auto at = contexts.begin() + (context - contexts.data());
    const bool toTop = (request.data[0] | request.data[1]) != 0;
    ContextObject* moved = nullptr;
    if (toTop) {
        std::rotate(contexts.begin(), at, at + 1);
        moved = &contexts.front();
    } else {
        std::rotate(at, at + 1, contexts.end());
        moved = &contexts.back();
    }
    AnnounceOverlap(tree, *target.tablet, *moved);
    return {kStatusSuccess, request.data, {}};
}

Answer ContextCount(ObjectTree&, const Target& target, const Request& request)
{
    if (KeyValue(request) != EObjectIDContext)
        return kNoSuchObject;
    if (!IsRead(request.command))
        return kNotThisCommand;
    return {kStatusSuccess, Le(static_cast<std::uint16_t>(target.tablet->contexts.size())), {}};
}

Answer ContextHandleOf(ObjectTree&, const Target& target, const Request& request)
{
    if (!IsRead(request.command))
        return kNotThisCommand;
    return {kStatusSuccess, Le(ContextHandle(target.tablet->systemId, target.context->number)), {}};
}

// A system context is one whose mapping options carry CXO_SYSTEM.
Answer SystemContextOf(ObjectTree&, const Target& target, const Request& request)
{
    if (!IsRead(request.command))
        return kNotThisCommand;
    const Bytes& options = target.context->values.at(EParameterIDMappingOptions);
    return {kStatusSuccess, Le(static_cast<std::uint8_t>((options.at(0) & kSystemOption) != 0)), {}};
}

// The record is the caller's: 15 bytes and the data part whose length it states at offset 8.
// Set keeps it under the tag of the key value; Get answers the kept one of the same length, or
// the caller's own record while nothing was set.
Answer ExtensionProperty(ObjectTree&, const Target& target, const Request& request)
{
    const std::size_t stated = NumberAt(request.data, kPropertyLengthOffset);
    if (request.data.size() < kPropertyHeader || stated != request.data.size() - kPropertyHeader)
        return kNotThisCommand;
    std::map<std::uint32_t, Bytes>& properties = target.context->properties;
    if (request.command == ECommand::Set) {
        properties[KeyValue(request)] = request.data;
        return {kStatusSuccess, request.data, {}};
    }
    if (!IsRead(request.command))
        return kNotThisCommand;
    const auto kept = properties.find(KeyValue(request));
    const bool usable = kept != properties.end() && kept->second.size() == request.data.size();
    return {kStatusSuccess, usable ? kept->second : request.data, {}};
}

}  // namespace qor::service::model
