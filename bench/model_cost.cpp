#include "bench/model_cost.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "bench/measure.h"
#include "bench/typical_requests.h"
#include "link/event_packet.h"
#include "service/answer_image.h"
#include "service/faults.h"
#include "service/model/tablet_model.h"
#include "service/notifications.h"
#include "service/request_dispatch.h"
#include "service/request_log.h"
#include "service/tablet_service.h"

namespace qor::bench {
namespace {

using service::Request;
using service::ServiceModel;

// The table's request images (header, a data descriptor, at most 8 data bytes) lie well inside
// this; it is put back before each step, since the answer overwrites it.
constexpr std::size_t kRequestImageBytes = 512;

// An exchange thread's step for one request, without its waits: the calls it makes, in its order.
class ServiceStep {
public:
    ServiceStep(ServiceModel& model, const Request& request)
        : m_client(request.client),
          m_dispatch(service::ServiceOptions{}.version, model),
          m_area(service::ServiceOptions{}.dataSize)
    {
        m_packed = PacketOf(request)->Pack(m_area.data(), AreaSize(), nullptr);
        m_requestImage.assign(m_area.begin(), m_area.begin() + kRequestImageBytes);
    }

    bool Run()
    {
        std::copy(m_requestImage.begin(), m_requestImage.end(), m_area.begin());
        CEventPacket packet;
        if (!m_packed || packet.Unpack(m_area.data(), AreaSize()) != kStatusSuccess)
            return false;
        if (packet.IsValid() != kStatusSuccess)
            return false;
        service::RequestRecord record;
        record.request = service::RequestFromPacket(m_client, packet);
        if (m_faults.TakeForRequest(record.request))
            return false;  // asked as the exchange thread asks; none is set here
        const service::Answer answer = m_dispatch.Handle(record.request, m_notifications);
        service::PutAnswer(packet, answer);
        record.status = service::WriteAnswer(m_area, packet, answer.attached);
        const bool answered = record.status == kStatusSuccess;
        m_log.Add(std::move(record));
        return answered;
    }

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
};

}  // namespace

std::optional<std::vector<InProcessCost>> MeasureInProcess()
{
    const std::unique_ptr<ServiceModel> model = service::model::MakeDefaultModel();
    const std::uint32_t client = GetCurrentProcessId();
    const service::Answer created = model->Handle(ContextCreation(client));
    const std::uint16_t context = CreatedHandle(created.data);
    if (created.status != kStatusSuccess || context == 0)
        return std::nullopt;

    std::vector<InProcessCost> costs;
    for (const TypicalRequest& typical : TypicalRequests(client, context)) {
        const std::optional<double> modelNs =
            NanosecondsPerCall([&] { return model->Handle(typical.request).status == kStatusSuccess; });
        ServiceStep step(*model, typical.request);
        const std::optional<double> stepNs = NanosecondsPerCall([&] { return step.Run(); });
        if (!modelNs || !stepNs)
            return std::nullopt;
        costs.push_back({typical.what, *modelNs, *stepNs});
    }
    return costs;
}

}  // namespace qor::bench
