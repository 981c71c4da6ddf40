#include "service/exchange_loop.h"

#include <algorithm>

#include "link/image_bytes.h"
#include "link/packet_image.h"
#include "service/answer_image.h"
#include "service/service_status.h"

namespace qor::service {
namespace {

thread_local const Channel* t_serving = nullptr;

// Marks the channel whose request the thread handles, for as long as it does.
class Serving {
public:
    explicit Serving(const Channel& channel) { t_serving = &channel; }
    ~Serving() { t_serving = nullptr; }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;
};

// The header and as many of the descriptors it counts as lie in the area.
std::vector<std::uint8_t> RequestHeader(std::span<const std::uint8_t> area)
{
    const std::uint32_t count = ReadLe<std::uint32_t>(area, image::kDescriptorCountOffset).value_or(0);
    const std::uint64_t wanted = image::kDescriptorsOffset + std::uint64_t{count} * image::kDescriptorSize;
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, area.size()));
    return {area.begin(), area.begin() + static_cast<std::ptrdiff_t>(length)};
}

}  // namespace

const Channel* ServingChannel() { return t_serving; }

ExchangeLoop::ExchangeLoop(std::unique_ptr<Channel> channel, const ExchangeContext& context)
    : m_channel(std::move(channel)), m_context(context), m_stop(MakeEvent(true))
{
    m_thread = std::thread([this] { Run(); });
}

ExchangeLoop::~ExchangeLoop() { Stop(); }

void ExchangeLoop::Stop()
{
    SetEvent(m_stop.Get());
    if (m_thread.joinable())
        m_thread.join();
}

void ExchangeLoop::Run()
{
    const HANDLE waits[] = {m_stop.Get(), m_channel->Closed(), m_channel->ClientProcess(),
                            m_channel->RequestWritten()};
    for (;;) {
        const DWORD woken = WaitForMultipleObjects(4, waits, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0 + 3) {
            Serve();
            continue;
        }
        if (woken != WAIT_OBJECT_0) {
            m_ended = true;
            SetEvent(m_context.ended);
        }
        return;
    }
}

void ExchangeLoop::Serve()
{
    const std::span<std::uint8_t> area = m_channel->Area();
    RequestRecord record{};
    record.request.client = m_channel->ClientPid();
    record.header = RequestHeader(area);
    std::optional<Fault> fault;
    const Serving serving(*m_channel);
    const ServedImage served = ServeImage(area, m_channel->ClientPid(), [&](const Request& request) {
        fault = m_context.faults.TakeForRequest(request);
        Answer answer = m_context.dispatch.Handle(request, m_channel->Notifications());
        if (fault)
            ApplyToAnswer(*fault, request, answer);
        return answer;
    });
    record.request = served.request;
    record.refused = served.refused;
    record.status = served.status;
    // Logged before the answer is signalled: a client that has its answer finds it in the log.
    const bool listened = record.request.command == ECommand::Listen;
    m_context.log.Add(std::move(record));

    if (fault && fault->kind == FaultKind::NoAnswer)
        return;
    const bool late = fault && fault->kind == FaultKind::LateAnswer;
    if (late && WaitForSingleObject(m_stop.Get(), fault->delayMs) == WAIT_OBJECT_0)
        return;
    if (fault)
        ApplyToImage(*fault, area);
    SetEvent(m_channel->AnswerReady());
    // The service-request event is auto-reset: notifications queued in quick succession set it
    // only once, so each fetched one that leaves others waiting signals again.
    if (listened && !m_channel->Notifications().Empty())
        SetEvent(m_channel->ServiceRequest());
}

}  // namespace qor::service
