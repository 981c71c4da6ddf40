/*
 * Times two steps of the tablet model inside this process, with no service or partner involved:
 * one pen sample going in, and one read of a batch of queued packets. Both set up a fresh model
 * with one context through the same requests a client would send, then repeat the step and take
 * the median. Work that only prepares or clears the queue stays outside the timed span. A step
 * that does not give the expected result voids the whole measurement.
 */
#include "bench/pen_steps.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/packet_cost.h"
#include "bench/pen_partner.h"
#include "bench/service_step.h"
#include "bench/typical_requests.h"
#include "service/model/tablet_model.h"
#include "service/notifications.h"

namespace qor::bench {
namespace {

constexpr int kSteps = 201;
constexpr std::uint16_t kQueueSize = 1024;
constexpr std::uint64_t kSomeBuffer = 0x10000;  // the application's address; never touched here
constexpr std::uint32_t kSomeWindow = 0x10010;  // the application's window; never posted to here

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

std::vector<std::uint8_t> Le32s(std::initializer_list<std::uint32_t> values)
{
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t value : values) {
        const std::vector<std::uint8_t> one = Le32(value);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

double Median(std::vector<double> values)
{
    // Only the middle element has to land in its place, so a full sort is not needed. The values
    // must not be empty. For an even count this is the upper of the two middle ones: with 200
    // values, index 100.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// A context as the packet benchmark's application opens it: its packet items and move mask, a
// 1024-packet queue, WT_PACKET to its window, enabled. Answers its handle, 0 when a step was
// refused.
std::uint16_t OpenContext(service::ServiceModel& model, std::uint32_t client)
{
    const service::Answer created = model.Handle(ContextCreation(client));
    const std::uint16_t context = CreatedHandle(created.data);
    if (created.status != kStatusSuccess || context == 0)
        return 0;
    // The requests run in this order, and the status comes last so that the context is enabled
    // with its settings already in place. In the platform data the shift binds tighter than the |,
    // which puts WT_DEFBASE in the upper 16 bits of the first word and the options in the lower
    // ones.
    const service::Request steps[] = {
        ContextSet(client, context, EParameterIDPacketData, Le32(kPacketData)),
        ContextSet(client, context, EParameterIDMoveMask, Le32(kPacketData)),
        ContextSet(client, context, EParameterIDPacketMode, Le32(0)),
        ContextSet(client, context, EParameterIDPlatformData,
                   Le32s({CXO_MESSAGES | std::uint32_t{WT_DEFBASE} << 16, 0, kSomeWindow, 0})),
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

std::optional<double> MeasurePenStep()
{
    const std::unique_ptr<service::ServiceModel> model = service::model::MakeDefaultModel();
    std::size_t packetMessages = 0;
    // The archive is built here, inside the timed Feed, so its cost is part of the step. The count
    // goes up only for a WT_PACKET whose archive is not empty; other messages pass uncounted.
    model->SetMessagePost([&](std::uint32_t, const service::WindowMessage& message) {
        const std::vector<std::uint8_t> archive = service::ArchiveForm(message);
        packetMessages += message.msg == WT_PACKET && !archive.empty() ? 1 : 0;
    });
    const std::uint32_t client = GetCurrentProcessId();
    const std::uint16_t context = OpenContext(*model, client);
    if (context == 0)
        return std::nullopt;
    // Read out after each sample, so that the queue never fills.
    ServiceStep drain(*model, QueueRead(client, context, kQueueSize, kSomeBuffer));
    const double ticksPerNs = PenFeeder::TicksPerSecond() / 1e9;
    std::vector<double> steps;
    // The first sample brings the cursor in (WT_PROXIMITY besides the packet) and is not timed.
    for (std::uint32_t n = 0; n < kSteps; ++n) {
        const std::size_t before = packetMessages;
        const std::int64_t start = Now();
        model->Feed(SampleNumber(n));
        const std::int64_t end = Now();
        // The count must have grown by exactly one by the time Feed returns. A sample with no
        // notification, or with two, would make the time stand for something else.
        if (packetMessages != before + 1)
            return std::nullopt;
        if (n > 0)
            steps.push_back(static_cast<double>(end - start) / ticksPerNs);
        // Runs after the end stamp, so emptying the queue costs the measured step nothing.
        if (!drain.Run())
            return std::nullopt;
    }
    return Median(steps);
}

std::optional<double> MeasureQueueStep()
{
    const std::unique_ptr<service::ServiceModel> model = service::model::MakeDefaultModel();
    const std::uint32_t client = GetCurrentProcessId();
    const std::uint16_t context = OpenContext(*model, client);
    if (context == 0)
        return std::nullopt;
    ServiceStep step(*model, QueueRead(client, context, kReadPackets, kSomeBuffer));
    const double ticksPerNs = PenFeeder::TicksPerSecond() / 1e9;
    std::vector<double> steps;
    std::uint32_t sample = 0;
    for (int n = 0; n < kSteps; ++n) {
        // Filling the queue is not timed. The sample number runs on from step to step, so the pen
        // moves with every sample, also from the last of one batch to the first of the next.
        for (int fed = 0; fed < kReadPackets; ++fed)
            model->Feed(SampleNumber(sample++));
        const std::int64_t start = Now();
        const bool answered = step.Run();
        const std::int64_t end = Now();
        // A full read is 128 packets of 20 bytes, 2560 bytes. A shorter one would look faster than
        // it is, so it ends the measurement.
        if (!answered || step.AttachedBytes() != kReadPackets * kPacketSize)
            return std::nullopt;
        steps.push_back(static_cast<double>(end - start) / ticksPerNs);
    }
    // All 201 steps are kept here, so index 100 is the true middle.
    return Median(steps);
}

}  // namespace qor::bench
