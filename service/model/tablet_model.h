// The simulated tablets behind the service: the object tree of a configuration, answering each
// request by the rule of the parameter on the object its chain names.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "service/model/model_config.h"
#include "service/model/object_tree.h"
#include "service/service_model.h"

namespace qor::service::model {

class TabletModel : public ServiceModel {
public:
    explicit TabletModel(const ModelConfig& config) : m_tree(BuildTree(config)) {}
    Answer Handle(const Request& request) override;
    void ClientGone(std::uint32_t clientPid) override;
    void SetMessagePost(MessagePost post) override { m_post = std::move(post); }
    void SetPointerSink(PointerSink sink) override { m_pointer = std::move(sink); }
    void SetScreen(const ScreenArea& screen) override;
    PenResult Feed(const PenSample& sample) override;
    std::optional<EnabledContext> WaitForEnabledContext(std::uint32_t withinMs,
                                                         std::optional<std::uint32_t> owner) override;

private:
    Answer AnswerOf(const Request& request);
    // Sends what the outbox holds, in order, while the lock is still held: the messages of one
    // request or sample never overtake those of an earlier one.
    void PostOutbox();
    void SendPointerOutbox();

    std::mutex m_lock;  // channels and pen input run side by side
    std::condition_variable m_changed;  // a client changed the tree
    ObjectTree m_tree;
    MessagePost m_post;
    PointerSink m_pointer;
};

// The model of the built-in set-up.
std::unique_ptr<ServiceModel> MakeDefaultModel();

}  // namespace qor::service::model
