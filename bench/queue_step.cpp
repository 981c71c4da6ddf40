/*
 * Times the model's answer to one read of a full batch of queued packets, in this process. A
 * context is opened through ordinary client requests, then each round feeds the batch untimed and
 * times the read alone. The read takes out what was fed, so every round starts from the same
 * queue, and the median of the rounds is the result.
 */
#include "bench/queue_step.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/packet_cost.h"
#include "bench/pen_partner.h"
#include "bench/service_step.h"
#include "bench/typical_requests.h"
#include "service/model/tablet_model.h"

namespace qor::bench {
namespace {

constexpr int kSteps = 201;
constexpr std::uint16_t kQueueSize = 1024;
constexpr std::uint64_t kSomeBuffer = 0x10000;  // the application's address; never touched here

std::vector<std::uint8_t> Le32(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

std::int64_t Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// A context as the packet benchmark's application opens it: its packet items and move mask, a
// 1024-packet queue, enabled. Answers its handle, 0 when a step was refused.
std::uint16_t OpenContext(service::ServiceModel& model, std::uint32_t client)
{
    const service::Answer created = model.Handle(ContextCreation(client));
    const std::uint16_t context = CreatedHandle(created.data);
    // A refused creation and a handle of 0 are treated alike, since the requests below need a real
    // handle to name the context.
    if (created.status != kStatusSuccess || context == 0)
        return 0;
    // The packet items set here fix the packet size the measurement checks later. The status is
    // set last, when the queue already has its size. No platform data is sent, so this context
    // names no window of its own.
    const service::Request steps[] = {
        ContextSet(client, context, EParameterIDPacketData, Le32(kPacketData)),
        ContextSet(client, context, EParameterIDMoveMask, Le32(kPacketData)),
        ContextSet(client, context, EParameterIDPacketMode, Le32(0)),
        QueueSizeSet(client, context, kQueueSize),
        ContextSet(client, context, EParameterIDStatus, {0, 0}),
    };
    for (const service::Request& step : steps) {
        if (model.Handle(step).status != kStatusSuccess)
            return 0;
    }
    return context;
}

}  // namespace

std::optional<double> MeasureQueueStep()
{
    const std::unique_ptr<service::ServiceModel> model = service::model::MakeDefaultModel();
    const std::uint32_t client = GetCurrentProcessId();
    const std::uint16_t context = OpenContext(*model, client);
    if (context == 0)
        return std::nullopt;
    // Built once and run again in every round, so making the request is not part of the measured
    // time.
    ServiceStep step(*model, QueueRead(client, context, kReadPackets, kSomeBuffer));
    const double ticksPerNs = PenFeeder::TicksPerSecond() / 1e9;
    std::vector<double> steps;
    std::uint32_t sample = 0;
    for (int n = 0; n < kSteps; ++n) {
        // The batch of 128 fits the 1024-packet queue with room to spare, and the running sample
        // number keeps consecutive samples at different x.
        for (int fed = 0; fed < kReadPackets; ++fed)
            model->Feed(SampleNumber(sample++));
        const std::int64_t start = Now();
        const bool answered = step.Run();
        const std::int64_t end = Now();
        // Checked after the end stamp. Only a read that brought all 2560 bytes counts, as one with
        // fewer packets would have had less to copy.
        if (!answered || step.AttachedBytes() != kReadPackets * kPacketSize)
            return std::nullopt;
        steps.push_back(static_cast<double>(end - start) / ticksPerNs);
    }
    // With 201 steps, index 100 has a hundred values on either side, and nth_element puts it there
    // without sorting the rest.
    std::nth_element(steps.begin(), steps.begin() + kSteps / 2, steps.end());
    return steps[kSteps / 2];
}

}  // namespace qor::bench
