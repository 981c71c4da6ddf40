/*
 * Serves parameters from a map of raw bytes under a normalised key chain. Handle first turns away
 * parameters that FindParameter does not know, then reads or writes the map under its lock.
 */
#include "service/parameter_store.h"

#include "service/service_status.h"

namespace qor::service {
namespace {

// Needs at least one key. Chains ending in 165/5/0 and 165/0/0 become the same map key.
KeyChain StoreKey(KeyChain chain)
{
    chain.back().mode = kAddressByValue;
    return chain;
}

}  // namespace

Answer ParameterStore::Handle(const Request& request)
{
    const ParameterInfo* parameter = FindParameter(request.Parameter());
    if (parameter == nullptr)
        return {kStatusUnknownParameter, {}, {}};

    const KeyChain key = StoreKey(request.chain);
    const std::scoped_lock guard(m_lock);
    switch (request.command) {
    case ECommand::Set:
        // The answer repeats what was stored, as a real service confirms a Set with its value.
        m_values.insert_or_assign(key, request.data);
        return {kStatusSuccess, request.data, {}};
    case ECommand::Get:
    case ECommand::Query:
        // Using find rather than operator[] keeps a read from creating an empty entry that would
        // hide the zeros.
        if (const auto stored = m_values.find(key); stored != m_values.end())
            return {kStatusSuccess, stored->second, {}};
        return {kStatusSuccess, std::vector<std::uint8_t>(parameter->size, 0), {}};
    default:
        return {kStatusUnsupportedCommand, {}, {}};
    }
}

}  // namespace qor::service
