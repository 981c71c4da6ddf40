// The input is the data area as a client process left it for the service: any process may open
// the service's named objects and write there. It is served against the built-in tablet with one
// open context, as tablet-sim serves it, so the request's parameter rules run too.
//
// Every image must be answered with one the client can take apart, and no failure of the service
// itself; whatever the request left in the model must stand up to the pen input and the queue
// read that follow.
#include <algorithm>
#include <cstdint>
#include <cstring>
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
constexpr std::size_t kLargestArea = 1 << 20;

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
    if (size > kLargestArea)
        return 0;
    ServiceExchange service(qor::fuzz::DefaultConfig());
    const std::uint16_t handle = service.OpenContext(1);
    Check(handle != 0);
    PenSample reading;
    reading.x = 10000;
    reading.y = 10000;
    reading.pressure = 100;
    service.Pen(reading);

    std::vector<std::uint8_t> area(std::max(size, kSmallestArea));
    if (size != 0)
        std::memcpy(area.data(), data, size);
    service.Serve(area);

    reading.x = 20000;
    reading.buttons = 1;
    service.Pen(reading);
    reading.inProximity = false;
    service.Pen(reading);
    service.Ask(ECommand::Get, {{EObjectIDTAA}, {EObjectIDActiveContext, handle, qor::kAddressByHandle}, {EParameterIDQueue}},
                QueueRead());
    return 0;
}
