// An exchange thread's step for one request, without its waits: the request image in the data
// area unpacked, dispatched, answered by the model, the answer image written back and the
// request logged, in the exchange thread's order.
#pragma once

#include <cstdint>
#include <vector>

#include "service/faults.h"
#include "service/notifications.h"
#include "service/request.h"
#include "service/request_dispatch.h"
#include "service/request_log.h"
#include "service/service_model.h"

namespace qor::bench {

class ServiceStep {
public:
    ServiceStep(service::ServiceModel& model, const service::Request& request);

    // One step from the request's image; true when it was answered with success.
    bool Run();
    // The answer's attached block of the last step (a queue read's packets).
    std::uint32_t AttachedBytes() const { return m_attachedBytes; }

private:
    std::uint32_t AreaSize() const { return static_cast<std::uint32_t>(m_area.size()); }

    std::uint32_t m_client;
    service::RequestDispatch m_dispatch;
    service::FaultSwitches m_faults;
    service::RequestLog m_log;
    service::NotificationQueue m_notifications;
    std::vector<std::uint8_t> m_area;
    std::vector<std::uint8_t> m_requestImage;
    bool m_packed = false;
    std::uint32_t m_attachedBytes = 0;
};

}  // namespace qor::bench
