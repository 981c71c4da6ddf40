// A model that knows no objects, only parameters: Set keeps the bytes under the whole key chain,
// Get and Query answer them, or zeros of the parameter's size until something was set. The
// parameter key's addressing mode does not count: callers mark it as the last key (mode 5) or
// not, and still mean the same value.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "service/service_model.h"

namespace qor::service {

class ParameterStore : public ServiceModel {
public:
    Answer Handle(const Request& request) override;

private:
    std::mutex m_lock;
    std::map<KeyChain, std::vector<std::uint8_t>> m_values;
};

}  // namespace qor::service
