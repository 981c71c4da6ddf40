#include "service/model/tablet_model.h"

#include <chrono>
#include <memory>
#include <variant>

#include "include/wintab.h"
#include "service/model/config_reader.h"
#include "service/model/context_messages.h"
#include "service/model/default_config.h"
#include "service/model/parameter_rules.h"
#include "service/model/pen_input.h"
#include "service/service_status.h"

namespace qor::service::model {
namespace {

// The result points into the tree, so it may be used only while the lock is held. Kinds without
// stored values give null, which AnswerOf turns into a service error.
ValueMap* StoredValues(ObjectTree& tree, const Target& target)
{
    switch (target.kind) {
    case ObjectKind::Root:
        return &tree.root;
    case ObjectKind::Manager:
        return &tree.managers.at(target.manager).values;
    case ObjectKind::Tablet:
        return &target.tablet->values;
    case ObjectKind::TabletManager:
        return &target.tablet->manager;
    case ObjectKind::Template:
        return &target.tablet->defaults;
    case ObjectKind::Transducer:
        return &target.transducer->values;
    case ObjectKind::Control:
        return &target.control->values;
    case ObjectKind::Context:
        return &target.context->values;
    default:
        return nullptr;
    }
}

Answer StoredAnswer(Bytes& value, const ParameterRule& rule, const Request& request)
{
    switch (request.command) {
    case ECommand::Get:
    case ECommand::Query:
        return {kStatusSuccess, value, {}};
    case ECommand::Set:
        // A Set is confirmed with the value now held.
        if (!rule.writable || request.data.size() != value.size())
            return {kStatusUnsupportedCommand, {}, {}};
        // The size check above keeps the length of a stored value fixed for good on this path, so
        // code that reads it by offset can rely on it.
        value = request.data;
        return {kStatusSuccess, value, {}};
    default:
        return {kStatusUnsupportedCommand, {}, {}};
    }
}

// With an owner, only that process's contexts count.
std::optional<EnabledContext> FirstEnabledContext(const ObjectTree& tree, std::optional<std::uint32_t> owner)
{
    for (const TabletObject& tablet : tree.tablets) {
        for (const ContextObject& context : tablet.contexts) {
            if ((ContextStatus(tablet, context) & CXS_DISABLED) == 0 && (!owner || context.owner == *owner))
                return EnabledContext{ApplicationHandle(tablet, context), context.owner};
        }
    }
    return std::nullopt;
}

}  // namespace

Answer TabletModel::Handle(const Request& request)
{
    // Needs nothing from the tree, so it runs before the lock is taken.
    if (request.chain.empty() || FindParameter(request.Parameter()) == nullptr)
        return {kStatusUnknownParameter, {}, {}};
    const std::scoped_lock guard(m_lock);
    Answer answer = AnswerOf(request);
    PostOutbox();
    // Any command other than a read wakes the waiters, even a refused one. That is harmless, since
    // they test the tree again before returning.
    if (request.command != ECommand::Get && request.command != ECommand::Query)
        m_changed.notify_all();
    return answer;
}

Answer TabletModel::AnswerOf(const Request& request)
{
    const auto resolved = Resolve(m_tree, request.chain);
    if (const auto* status = std::get_if<std::uint16_t>(&resolved))
        return {*status, {}, {}};
    const Target& target = std::get<Target>(resolved);
    const ParameterRule* rule = FindRule(target.kind, request.Parameter());
    if (rule == nullptr)
        return {kStatusUnknownParameter, {}, {}};
    // A computed rule handles every command itself, including Set; the writable flag and the
    // announcement below do not apply to it.
    if (rule->compute != nullptr)
        return rule->compute(m_tree, target, request);
    ValueMap* values = StoredValues(m_tree, target);
    const auto value = values != nullptr ? values->find(rule->parameter) : ValueMap::iterator{};
    if (values == nullptr || value == values->end())
        return {kStatusServiceError, {}, {}};
    Answer answer = StoredAnswer(value->second, *rule, request);
    // Announced only after the new value is stored and only for contexts; a refused Set stays
    // silent.
    if (target.kind == ObjectKind::Context && request.command == ECommand::Set && answer.status == kStatusSuccess)
        AnnounceSet(m_tree, *target.tablet, *target.context, rule->parameter);
    return answer;
}

PenResult TabletModel::Feed(const PenSample& sample)
{
    const std::scoped_lock guard(m_lock);
    const PenResult result = FeedPen(m_tree, sample);
    PostOutbox();
    SendPointerOutbox();
    return result;
}

void TabletModel::SetScreen(const ScreenArea& screen)
{
    const std::scoped_lock guard(m_lock);
    if (!m_tree.screenFixed)
        model::SetScreen(m_tree, screen);
}

void TabletModel::SendPointerOutbox()
{
    std::vector<PointerAction> outbox;
    outbox.swap(m_tree.pointerOutbox);
    if (!m_pointer)
        return;
    for (const PointerAction& action : outbox)
        m_pointer(action);
}

std::optional<EnabledContext> TabletModel::WaitForEnabledContext(std::uint32_t withinMs,
                                                                  std::optional<std::uint32_t> owner)
{
    std::unique_lock guard(m_lock);
    std::optional<EnabledContext> found;
    m_changed.wait_for(guard, std::chrono::milliseconds(withinMs),
                       [&] { return (found = FirstEnabledContext(m_tree, owner)).has_value(); });
    return found;
}

void TabletModel::PostOutbox()
{
    std::vector<PostedMessage> outbox;
    // Swapping empties the outbox even when no post function is set, so messages are then dropped
    // rather than piling up for a later one.
    outbox.swap(m_tree.outbox);
    if (!m_post)
        return;
    for (const PostedMessage& posted : outbox)
        m_post(posted.client, posted.message);
}

// Removes what the process owned: its contexts on every tablet, its managers and its application
// entry. No messages are sent from here.
void TabletModel::ClientGone(std::uint32_t clientPid)
{
    const std::scoped_lock guard(m_lock);
    for (TabletObject& tablet : m_tree.tablets)
        std::erase_if(tablet.contexts, [&](const ContextObject& context) { return context.owner == clientPid; });
    std::erase_if(m_tree.managers, [&](const auto& manager) { return manager.second.owner == clientPid; });
    m_tree.applications.erase(clientPid);
}

std::unique_ptr<ServiceModel> MakeDefaultModel()
{
    // std::get throws if parsing yields anything but a ModelConfig, so the built-in configuration
    // must parse.
    return std::make_unique<TabletModel>(std::get<ModelConfig>(ParseConfig(kDefaultConfig)));
}

}  // namespace qor::service::model
