// The two records through which the queue operations talk to the service, and the requests that
// carry them: EParameterIDQueue on the open context, Get with a QueueRequest, Flush with a
// QueueFlushRequest. Each record is the request's data and comes back, answered, in its place.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct QueueRequest {
    std::uint32_t dwSize = 40;
    std::uint32_t dwMode = 0;      // 0 oldest taken, 1 serial range taken, 2 oldest peeked, 3 range peeked
    std::uint16_t wBegin = 0;      // serial range, modes 1 and 3
    std::uint16_t wEnd = 0;
    std::uint16_t wMaxPkts = 0;    // the most packets the buffer takes
    std::uint16_t wDataBytes = 0;  // sent as 0; answered: bytes of packets attached
    std::uint16_t wCopied = 0;     // answered: packets placed in the buffer
    std::uint16_t wFound = 0;      // answered: packets found in the range
    std::uint32_t reserved = 0;
    std::uint64_t qwBuffer = 0;       // the packet buffer's address, zero-extended
    std::uint64_t qwBufferAgain = 0;  // the same again; never read back
};

struct QueueFlushRequest {
    std::uint32_t dwMode = 0;  // 1 up to and including wSerial, 2 the wCount oldest
    std::uint16_t reserved = 0;
    std::uint16_t wSerial = 0;
    std::uint16_t wCount = 0;
    std::uint16_t wResult = 0;  // answered: packets removed, or whether the serial was found
};
#pragma pack(pop)

static_assert(sizeof(QueueRequest) == 40);
static_assert(offsetof(QueueRequest, dwMode) == 4);
static_assert(offsetof(QueueRequest, wBegin) == 8);
static_assert(offsetof(QueueRequest, wEnd) == 10);
static_assert(offsetof(QueueRequest, wMaxPkts) == 12);
static_assert(offsetof(QueueRequest, wDataBytes) == 14);
static_assert(offsetof(QueueRequest, wCopied) == 16);
static_assert(offsetof(QueueRequest, wFound) == 18);
static_assert(offsetof(QueueRequest, reserved) == 20);
static_assert(offsetof(QueueRequest, qwBuffer) == 24);
static_assert(offsetof(QueueRequest, qwBufferAgain) == 32);
static_assert(sizeof(QueueFlushRequest) == 12);
static_assert(offsetof(QueueFlushRequest, reserved) == 4);
static_assert(offsetof(QueueFlushRequest, wSerial) == 6);
static_assert(offsetof(QueueFlushRequest, wCount) == 8);
static_assert(offsetof(QueueFlushRequest, wResult) == 10);

// The answer's length (40 when all went well), or 65535. `bufferBytes` is what the buffer at
// qwBuffer takes: the attached packets never go beyond it.
std::uint32_t GetQueueData(std::uint32_t contextHandle, QueueRequest& request, std::uint32_t bufferBytes);
// The answer's length (12 when all went well), or 65535.
std::uint32_t FlushQueueData(std::uint32_t contextHandle, QueueFlushRequest& request);
