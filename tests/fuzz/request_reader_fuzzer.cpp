// The input is what a client process leaves in its data area for the service, one request after
// another: any process may open the service's named objects and write there. Each request's area
// starts at the input's start or at a later image tag ("MSTW"), so that joined inputs make
// sequences. They are served against the built-in tablet with one open context, as tablet-sim
// serves them, with a pen reading after each, so that the parameter rules run on whatever the
// requests before left in the model.
//
// Every image must be answered with one the client can take apart, and no failure of the service
// itself; the model must stand up to the queue read that follows and to the client's end.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "diag/trace.h"
#include "link/queue_attachment.h"
#include "tests/fuzz/service_exchange.h"

namespace {

using qor::fuzz::Check;
using qor::fuzz::ServiceExchange;
using qor::service::PenSample;

// The service's data area is never smaller than the header with its descriptors' room.
constexpr std::size_t kSmallestArea = 148;
constexpr std::size_t kMostRequests = 16;
constexpr std::string_view kImageTag = "MSTW";

// The input cut before each image tag but the first.
std::vector<std::span<const std::uint8_t>> Requests(std::span<const std::uint8_t> input)
{
    std::vector<std::span<const std::uint8_t>> requests;
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    std::size_t start = 0;
    while (requests.size() + 1 < kMostRequests) {
        const std::size_t next = text.find(kImageTag, start + 1);
        if (next == std::string_view::npos)
            break;
        requests.push_back(input.subspan(start, next - start));
        start = next;
    }
    requests.push_back(input.subspan(start));
    return requests;
}

// A QueueRequest for the oldest 64 packets, taken out, into a buffer of the application's.
std::vector<std::uint8_t> QueueRead()
{
    std::vector<std::uint8_t> record(kQueueRequestSize);
    record[0] = static_cast<std::uint8_t>(record.size());
    record[12] = 64;
    record[24] = 0x40;
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qor::SetDebugTraceOn(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ServiceExchange service(qor::fuzz::DefaultConfig());
    const std::uint16_t handle = service.OpenContext(0);
    Check(handle != 0);
    PenSample reading;
    reading.x = 10000;
    reading.y = 10000;
    reading.pressure = 100;
    service.Pen(reading);

    for (const std::span<const std::uint8_t> request : Requests({data, size})) {
        std::vector<std::uint8_t> area(std::max(request.size(), kSmallestArea));
        std::ranges::copy(request, area.begin());
        service.Serve(area);
        reading.x += 1000;
        reading.buttons ^= 1;
        service.Pen(reading);
    }

    reading.inProximity = false;
    service.Pen(reading);
    service.Ask(ECommand::Get, {{EObjectIDTAA}, {EObjectIDActiveContext, handle, qor::kAddressByHandle}, {EParameterIDQueue}},
                QueueRead());
    service.ClientGone();
    return 0;
}
