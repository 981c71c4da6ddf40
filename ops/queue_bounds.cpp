// The queue operations about the queue itself: the serials it holds (WTQueuePacketsEx) and its
// size (WTQueueSizeGet, WTQueueSizeSet).
#include <cstdint>

#include "access/answer_data.h"
#include "access/handles.h"
#include "diag/trace.h"
#include "link/event_packet.h"
#include "link/image_bytes.h"
#include "link/request_path.h"
#include "ops/operations.h"

namespace {

// A queue size goes into a signed 16-bit value; the service counts at most this many packets.
constexpr int kLargestQueue = 0x7FFF;

// A request on the queue the handle names, over `size` bytes of `buffer`, which also go as data
// when `sendData`. The handle goes as the application holds it, all-tablets handles included.
bool QueueParameter(CEventPacket& packet, ECommand command, HCTX hCtx, std::int32_t parameter, std::uint32_t size,
                    void* buffer, bool sendData)
{
    packet.AddKey(EObjectIDTAA, 0, 0)
        .AddKey(EObjectIDActiveContext, HCtxValue(hCtx), qor::kAddressByHandle)
        .AddKey(parameter, 0, 0);
    packet.Command = command;
    if (sendData)
        packet.SetData(size, buffer);
    return SimpleTAAEventCall(packet) != qor::kStatusRequestFailed;
}

}  // namespace

BOOL _WTQueuePacketsEx(HCTX hCtx, UINT* lpOld, UINT* lpNew)
{
    IsValidHCtx(hCtx);
    if (lpOld == nullptr) {
        TRACE_DEBUG("_WTQueuePacketsEx - NULL lpOld_O\r\n");
        return FALSE;
    }
    if (lpNew == nullptr) {
        TRACE_DEBUG("_WTQueuePacketsEx - NULL lpNew_O\r\n");
        return FALSE;
    }
    if (hCtx == nullptr) {
        TRACE_DEBUG("_WTQueuePacketsEx - NULL hCtx_I\r\n");
        return FALSE;
    }
    std::uint8_t bounds[4] = {};
    CEventPacket packet(sizeof bounds, bounds);
    if (!QueueParameter(packet, ECommand::Get, hCtx, EParameterIDMinMax, sizeof bounds, bounds, true)) {
        // An empty queue has no bounds: the service's usual answer, not worth a line.
        if (packet.Status != qor::kStatusQueueEmpty)
            TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDMinMax,Get)\r\n");
        return FALSE;
    }
    const std::uint32_t answer = AnswerNumber<std::uint32_t>(packet);
    *lpOld = answer & 0xFFFF;
    *lpNew = answer >> 16;
    return TRUE;
}

int _WTQueueSizeGet(HCTX hCtx)
{
    IsValidHCtx(hCtx);
    if (hCtx == nullptr) {
        TRACE_DEBUG("_WTQueueSizeGet - NULL hCtx_I\r\n");
        return 0;
    }
    std::uint8_t size[2] = {};
    CEventPacket packet(sizeof size, size);
    if (!QueueParameter(packet, ECommand::Get, hCtx, EParameterIDRange, sizeof size, size, false)) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDRange,Get)\r\n");
        return 0;
    }
    return static_cast<std::int16_t>(AnswerNumber<std::uint16_t>(packet));
}

BOOL _WTQueueSizeSet(HCTX hCtx, int nPkts)
{
    std::uint8_t size[2] = {};
    qor::WriteLe(std::span<std::uint8_t>(size), 0, static_cast<std::uint16_t>(nPkts));
    IsValidHCtx(hCtx);
    if (hCtx == nullptr) {
        TRACE_DEBUG("_WTQueueSizeSet - NULL hCtx_I\r\n");
        return FALSE;
    }
    if (nPkts < 0) {
        TRACE_DEBUG("_WTQueueSizeSet - nPkts_I < 0\r\n");
        return FALSE;
    }
    // A larger size would reach the service cut to its low 16 bits, as another size altogether.
    if (nPkts > kLargestQueue) {
        TRACE_DEBUG("_WTQueueSizeSet - nPkts_I > 32767\r\n");
        return FALSE;
    }
    CEventPacket packet(sizeof size, size);
    const bool set = QueueParameter(packet, ECommand::Set, hCtx, EParameterIDRange, sizeof size, size, true);
    const int held = static_cast<std::int16_t>(qor::ReadLe<std::uint16_t>(std::span<const std::uint8_t>(size), 0).value_or(0));
    if (!set) {
        TRACE_DEBUG("SimpleTAAEventCall failed (EParameterIDRange,Set) (%i)\r\n", held);
        return FALSE;
    }
    TRACE_DEBUG("_WTQueueSizeSet - EParameterIDRange,Set Success (%i)\r\n", held);
    return TRUE;
}
