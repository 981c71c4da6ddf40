// Where a request goes: the link's own requests (the version, Listen) are answered here, every
// other one by the model.
#pragma once

#include "link/answer_records.h"
#include "service/notifications.h"
#include "service/service_model.h"

namespace qor::service {

class RequestDispatch {
public:
    RequestDispatch(const VersionRecord& version, ServiceModel& model) : m_version(version), m_model(model) {}

    // `pending` is the queue of the channel the request came over.
    Answer Handle(const Request& request, NotificationQueue& pending) const;

private:
    VersionRecord m_version;
    ServiceModel& m_model;
};

}  // namespace qor::service
