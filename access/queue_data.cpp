#include "access/queue_data.h"

#include "diag/trace.h"
#include "link/event_packet.h"
#include "link/queue_attachment.h"
#include "link/request_path.h"

static_assert(sizeof(QueueRequest) == kQueueRequestSize);
static_assert(offsetof(QueueRequest, wDataBytes) == kQueueDataBytesOffset);
static_assert(offsetof(QueueRequest, qwBuffer) == kQueueBufferOffset);
static_assert(sizeof(QueueFlushRequest) == qor::kQueueFlushRequestSize);

namespace {

// The record is both the request's data and the buffer its answer comes back into.
std::uint32_t SendQueueRecord(ECommand command, std::uint32_t contextHandle, void* record, std::uint32_t size,
                              std::uint32_t bufferBytes)
{
    CEventPacket packet(size, record);
    packet.AddKey(EObjectIDTAA, 0, 0)
        .AddKey(EObjectIDActiveContext, contextHandle, qor::kAddressByHandle)
        .AddKey(EParameterIDQueue, 0, 0);
    packet.Command = command;
    packet.SetData(size, record);
    return SimpleTAAEventCall(packet, bufferBytes);
}

}  // namespace

std::uint32_t GetQueueData(std::uint32_t contextHandle, QueueRequest& request, std::uint32_t bufferBytes)
{
    request.reserved = 0;
    const std::uint32_t length =
        SendQueueRecord(ECommand::Get, contextHandle, &request, sizeof request, bufferBytes);
    if (length == qor::kStatusRequestFailed) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDQueue,Get)\r\n");
        return 65535;
    }
    if (length != sizeof request)
        TRACE_DEBUG("GetQueueData - Data request size mismatch: expect %i, got %i\r\n", 40, static_cast<int>(length));
    return length;
}

std::uint32_t FlushQueueData(std::uint32_t contextHandle, QueueFlushRequest& request)
{
    const std::uint32_t length = SendQueueRecord(ECommand::Flush, contextHandle, &request, sizeof request, 0);
    if (length == qor::kStatusRequestFailed) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDQueue,Flush)\r\n");
        return 65535;
    }
    if (length != sizeof request)
        TRACE_DEBUG("FlushQueueData - Data request size mismatch: expect %i, got %i\r\n", 12, static_cast<int>(length));
    return length;
}
