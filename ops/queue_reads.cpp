// The queue operations that read packets into the caller's buffer or drop them: WTPacketsGet,
// WTPacket, WTPacketsPeek, WTDataGet and WTDataPeek.
//
// The caller's buffer bounds every read: the service is told how many packets it takes, the
// packet layer copies no more than that many packets of the context's size, and the count handed
// back is what really arrived there, whatever the service's record claims. The packets arrive
// as the wire's records and are handed over as the application's own (ops/native_packets.h).
#include <algorithm>
#include <cstdint>
#include <optional>

#include "access/handles.h"
#include "access/queue_data.h"
#include "diag/trace.h"
#include "ops/context_book.h"
#include "ops/native_packets.h"
#include "ops/operations.h"
#include "ops/packet_size.h"

namespace {

constexpr std::uint32_t kFailed = 65535;
constexpr UINT kHighestSerial = 0x7FFF;

enum ReadMode : std::uint32_t { kTakeOldest = 0, kTakeRange = 1, kPeekOldest = 2, kPeekRange = 3 };
enum FlushMode : std::uint32_t { kUpToSerial = 1, kOldest = 2 };

// Counts and serials go into the records' 16-bit fields by their low 16 bits.
std::uint16_t Low16(std::uint32_t value) { return static_cast<std::uint16_t>(value); }

std::uint64_t AddressOf(LPVOID buffer) { return reinterpret_cast<std::uintptr_t>(buffer); }

struct ReadResult {
    std::uint16_t arrived = 0;  // whole packets placed in the caller's buffer
    std::uint16_t found = 0;    // as the service counted them (range reads)
    std::uint16_t copied = 0;   // wCopied as the service answered it
};

// The size of one packet of the context, which with the count bounds the buffer; 0 when there
// is no buffer. Nothing (traced) when the context's layout is not this process's: then no read
// is made.
std::optional<PacketSizes> PacketSizeFor(HCTX hCtx, LPVOID buffer)
{
    if (buffer == nullptr)
        return PacketSizes{};
    return ContextPacketSize(hCtx);
}

// One QueueRequest over the caller's buffer of `maxPackets` packets (never negative) of
// `sizes.native` bytes. Nothing when the request fails; the caller traces its own line.
std::optional<ReadResult> ReadPackets(HCTX hCtx, ReadMode mode, UINT begin, UINT end, int maxPackets,
                                      LPVOID buffer, const PacketSizes& sizes)
{
    QueueRequest request;
    request.dwMode = mode;
    request.wBegin = Low16(begin);
    request.wEnd = Low16(end);
    request.wMaxPkts = Low16(static_cast<std::uint32_t>(maxPackets));
    request.qwBuffer = AddressOf(buffer);
    request.qwBufferAgain = AddressOf(buffer);
    // As many wire records as the buffer takes native ones: never more bytes than it holds.
    const std::uint32_t capacity = std::uint32_t{request.wMaxPkts} * sizes.wire;
    if (GetQueueData(HCtxValue(hCtx), request, capacity) == kFailed)
        return std::nullopt;
    // wDataBytes now says what the packet layer placed in the buffer.
    const std::uint32_t reported = request.wCopied;
    const std::uint32_t placed = request.wDataBytes;
    std::uint32_t arrived = buffer == nullptr ? 0 : std::min<std::uint32_t>(reported, request.wMaxPkts);
    if (sizes.wire != 0)
        arrived = std::min(arrived, placed / sizes.wire);
    if (arrived != reported)
        TRACE_DEBUG("ReadPackets - %u packets reported, %u arrived\r\n", static_cast<unsigned>(reported),
                    static_cast<unsigned>(arrived));
    if (arrived != 0)
        WidenPackets(static_cast<std::uint8_t*>(buffer), arrived, sizes);
    // The service names its own handle; the application knows the context by the one it holds.
    if (arrived != 0 && sizes.context)
        ApplicationPacketContexts(static_cast<std::uint8_t*>(buffer), arrived, sizes.native);
    return ReadResult{static_cast<std::uint16_t>(arrived), request.wFound, request.wCopied};
}

std::optional<std::uint16_t> Flush(HCTX hCtx, FlushMode mode, std::uint16_t serial, std::uint16_t count)
{
    QueueFlushRequest request;
    request.dwMode = mode;
    request.wSerial = serial;
    request.wCount = count;
    if (FlushQueueData(HCtxValue(hCtx), request) == kFailed)
        return std::nullopt;
    return request.wResult;
}

int DataRead(const char* name, ReadMode mode, HCTX hCtx, UINT wBegin, UINT wEnd, int cMaxPkts, LPVOID lpPkts,
             LPINT lpNPkts)
{
    if (hCtx == nullptr) {
        TRACE_DEBUG("%s - NULL hCtx_I\r\n", name);
        return 0;
    }
    IsValidHCtx(hCtx);
    if (wEnd < wBegin) {
        TRACE_DEBUG("%s - wEnd_I < wBegin_I\r\n", name);
        return 0;
    }
    if (wBegin > kHighestSerial) {
        TRACE_DEBUG("%s - Forcing begin\r\n", name);
        wBegin = kHighestSerial;
    }
    if (wEnd > kHighestSerial) {
        TRACE_DEBUG("%s - Forcing end\r\n", name);
        wEnd = kHighestSerial;
    }
    if (lpPkts == nullptr) {
        TRACE_DEBUG("%s - NULL lpPkts_O\r\n", name);
        return 0;
    }
    if (lpNPkts == nullptr) {
        TRACE_DEBUG("%s - NULL lpNPkts_O\r\n", name);
        return 0;
    }
    // A negative count would name a buffer larger than any the caller can hold.
    if (cMaxPkts < 0) {
        TRACE_DEBUG("%s - cMaxPkts_I < 0\r\n", name);
        return 0;
    }
    const std::optional<PacketSizes> packetSize = PacketSizeFor(hCtx, lpPkts);
    if (!packetSize)
        return 0;
    const std::optional<ReadResult> read = ReadPackets(hCtx, mode, wBegin, wEnd, cMaxPkts, lpPkts, *packetSize);
    if (!read) {
        TRACE_DEBUG("%s - GetQueueData failed\r\n", name);
        return 0;
    }
    *lpNPkts = read->arrived;
    return read->found;
}

}  // namespace

int _WTPacketsGet(HCTX hCtx, int cMaxPkts, LPVOID lpPkts)
{
    if (hCtx == nullptr) {
        TRACE_DEBUG("_WTPacketsGet - NULL hCtx_I\r\n");
        return 0;
    }
    if (cMaxPkts == 0) {
        TRACE_DEBUG("_WTPacketsGet - 0 cMaxPkts_I\r\n");
        return 0;
    }
    if (cMaxPkts < 0) {
        TRACE_DEBUG("_WTPacketsGet - cMaxPkts_I < 0\r\n");
        return 0;
    }
    if (lpPkts == nullptr) {
        const std::optional<std::uint16_t> dropped = Flush(hCtx, kOldest, 0, Low16(static_cast<std::uint32_t>(cMaxPkts)));
        if (!dropped) {
            TRACE_DEBUG("_WTPacketsGet - FlushQueueData failed\r\n");
            return 0;
        }
        return *dropped;
    }
    const std::optional<PacketSizes> packetSize = PacketSizeFor(hCtx, lpPkts);
    if (!packetSize)
        return 0;
    const std::optional<ReadResult> read = ReadPackets(hCtx, kTakeOldest, 0, 0, cMaxPkts, lpPkts, *packetSize);
    if (!read) {
        TRACE_DEBUG("_WTPacketsGet - GetQueueData failed\r\n");
        return 0;
    }
    return read->arrived;
}

BOOL _WTPacket(HCTX hCtx, UINT wSerial, LPVOID lpPkt)
{
    if (hCtx == nullptr) {
        TRACE_DEBUG("_WTPacket - NULL hCtx_I\r\n");
        return FALSE;
    }
    if (wSerial != 0 && lpPkt == nullptr)
        TRACE_DEBUG("_WTPacket - Receive buffer null while serial requested\r\n");
    const UINT serial = std::min(wSerial, kHighestSerial);
    IsValidHCtx(hCtx);
    BOOL result = FALSE;
    const std::optional<PacketSizes> packetSize = PacketSizeFor(hCtx, lpPkt);
    if (lpPkt != nullptr && packetSize) {
        const std::optional<ReadResult> read = ReadPackets(hCtx, kTakeRange, serial, serial, 1, lpPkt, *packetSize);
        if (!read)
            TRACE_DEBUG("_WTPacket - GetQueueData failed\r\n");
        else
            result = read->arrived == 1 ? TRUE : FALSE;
    }
    // The packet and every older one leave the queue, also after a failed read.
    const std::optional<std::uint16_t> found = Flush(hCtx, kUpToSerial, Low16(serial), 0);
    if (!found) {
        TRACE_DEBUG("_WTPacket - FlushQueueData failed\r\n");
        return result;
    }
    if (lpPkt == nullptr)
        return *found != 0 ? TRUE : FALSE;
    return result;
}

int _WTPacketsPeek(HCTX hCtx, int cMaxPkts, LPVOID lpPkts)
{
    if (hCtx == nullptr) {
        TRACE_DEBUG("_WTPacketsPeek - NULL hCtx_I\r\n");
        return 0;
    }
    IsValidHCtx(hCtx);
    if (cMaxPkts == 0) {
        TRACE_DEBUG("_WTPacketsPeek - 0 cMaxPkts_I\r\n");
        return 0;
    }
    if (cMaxPkts < 0) {
        TRACE_DEBUG("_WTPacketsPeek - cMaxPkts_I < 0\r\n");
        return 0;
    }
    const std::optional<PacketSizes> packetSize = PacketSizeFor(hCtx, lpPkts);
    if (!packetSize)
        return 0;
    const std::optional<ReadResult> read = ReadPackets(hCtx, kPeekOldest, 0, 0, cMaxPkts, lpPkts, *packetSize);
    if (!read) {
        TRACE_DEBUG("_WTPacketsPeek - GetQueueData failed\r\n");
        return 0;
    }
    // Without a buffer nothing is written, and the service's count is the answer.
    return lpPkts == nullptr ? read->copied : read->arrived;
}

int _WTDataGet(HCTX hCtx, UINT wBegin, UINT wEnd, int cMaxPkts, LPVOID lpPkts, LPINT lpNPkts)
{
    return DataRead("_WTDataGet", kTakeRange, hCtx, wBegin, wEnd, cMaxPkts, lpPkts, lpNPkts);
}

int _WTDataPeek(HCTX hCtx, UINT wBegin, UINT wEnd, int cMaxPkts, LPVOID lpPkts, LPINT lpNPkts)
{
    return DataRead("_WTDataPeek", kPeekRange, hCtx, wBegin, wEnd, cMaxPkts, lpPkts, lpNPkts);
}
