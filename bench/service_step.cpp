#include "bench/service_step.h"

#include <algorithm>

#include "bench/typical_requests.h"
#include "link/event_packet.h"
#include "service/answer_image.h"
#include "service/tablet_service.h"

namespace qor::bench {
namespace {

// The measured request images (header, a data descriptor, at most a queue record of data) lie
// well inside this; it is put back before each step, since the answer overwrites it.
constexpr std::size_t kRequestImageBytes = 512;

}  // namespace

ServiceStep::ServiceStep(service::ServiceModel& model, const service::Request& request)
    : m_client(request.client),
      m_dispatch(service::ServiceOptions{}.version, model),
      m_area(service::ServiceOptions{}.dataSize)
{
    m_packed = PacketOf(request)->Pack(m_area.data(), AreaSize(), nullptr);
    m_requestImage.assign(m_area.begin(), m_area.begin() + kRequestImageBytes);
}

bool ServiceStep::Run()
{
    std::copy(m_requestImage.begin(), m_requestImage.end(), m_area.begin());
    CEventPacket packet;
    if (!m_packed || packet.Unpack(m_area.data(), AreaSize()) != kStatusSuccess)
        return false;
    if (packet.IsValid() != kStatusSuccess)
        return false;
    service::RequestRecord record;
    record.request = service::RequestFromPacket(m_client, packet);
    record.request.attachRoom = service::AttachRoom(m_area.size(), record.request);
    if (m_faults.TakeForRequest(record.request))
        return false;  // asked as the exchange thread asks; none is set here
    const service::Answer answer = m_dispatch.Handle(record.request, m_notifications);
    service::PutAnswer(packet, answer);
    record.status = service::WriteAnswer(m_area, packet, answer.attached);
    m_attachedBytes = static_cast<std::uint32_t>(answer.attached.size());
    const bool answered = record.status == kStatusSuccess;
    m_log.Add(std::move(record));
    return answered;
}

}  // namespace qor::bench
