// The simulated tablets behind the service: the object tree of a configuration, answering each
// request by the rule of the parameter on the object its chain names.
#pragma once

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

private:
    std::mutex m_lock;  // channels run side by side
    ObjectTree m_tree;
};

// The model of the built-in set-up.
std::unique_ptr<ServiceModel> MakeDefaultModel();

}  // namespace qor::service::model
