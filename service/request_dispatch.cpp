/*
 * Routes a request: Listen takes from the channel's notification queue, a version request is
 * answered from the stored record, and the rest goes to the model.
 */
#include "service/request_dispatch.h"

namespace qor::service {
namespace {

Answer Listen(NotificationQueue& pending)
{
    std::optional<std::vector<std::uint8_t>> data = pending.Pop();
    // With nothing waiting, the default Answer reports success with no data and no chain of its
    // own.
    if (!data)
        return {};
    KeyChain chain{{kAddressByValue, EObjectIDClientNotify, 0, {}}, {kAddressByValue, EParameterIDPostMessage, 0, {}}};
    return {kStatusSuccess, std::move(*data), std::move(chain)};
}

}  // namespace

Answer RequestDispatch::Handle(const Request& request, NotificationQueue& pending) const
{
    if (request.command == ECommand::Listen)
        return Listen(pending);
    if (IsVersionRequest(request))
        return {kStatusSuccess, VersionBytes(m_version), {}};
    return m_model.Handle(request);
}

}  // namespace qor::service
