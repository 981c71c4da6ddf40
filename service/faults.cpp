#include "service/faults.h"

namespace qor::service {

void FaultSwitches::Add(const Fault& fault)
{
    const std::scoped_lock guard(m_lock);
    m_faults.push_back(fault);
}

void FaultSwitches::Clear()
{
    const std::scoped_lock guard(m_lock);
    m_faults.clear();
}

template <class Matches>
std::optional<Fault> FaultSwitches::Take(Matches matches)
{
    const std::scoped_lock guard(m_lock);
    for (auto fault = m_faults.begin(); fault != m_faults.end(); ++fault) {
        if (!matches(*fault))
            continue;
        const Fault taken = *fault;
        if (fault->count != 0 && --fault->count == 0)
            m_faults.erase(fault);
        return taken;
    }
    return std::nullopt;
}

std::optional<Fault> FaultSwitches::TakeForRequest(const Request& request)
{
    return Take([&](const Fault& fault) {
        if (IsConnectFault(fault.kind) || (fault.kind == FaultKind::OtherVersion && !IsVersionRequest(request)))
            return false;
        return fault.parameter == 0 || fault.parameter == request.Parameter();
    });
}

std::optional<Fault> FaultSwitches::TakeForConnect()
{
    return Take([](const Fault& fault) { return IsConnectFault(fault.kind); });
}

void ApplyToAnswer(const Fault& fault, const Request& request, Answer& answer)
{
    switch (fault.kind) {
    case FaultKind::WrongSize:
        answer.data.resize(fault.size, 0);
        break;
    case FaultKind::ErrorStatus:
        answer.status = fault.status;
        break;
    case FaultKind::OtherVersion:
        if (IsVersionRequest(request))
            answer.data = VersionBytes(fault.version);
        break;
    default:
        break;
    }
}

}  // namespace qor::service
