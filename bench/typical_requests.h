// The requests the measurements ask: the kinds most of an application's Wintab calls turn into.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "service/request.h"

class CEventPacket;

namespace qor::bench {

struct TypicalRequest {
    const char* key;  // the figure's name in the report's JSON
    const char* what;
    service::Request request;
};

// A context for the context's own requests: a Create on tablet 1's manager for `client`.
service::Request ContextCreation(std::uint32_t client);
// The handle a creation answers; 0 when it made none.
std::uint16_t CreatedHandle(std::span<const std::uint8_t> answerData);

std::vector<TypicalRequest> TypicalRequests(std::uint32_t client, std::uint16_t contextHandle);

// A Set of one of the context's values, as the library's open and WTEnable make it.
service::Request ContextSet(std::uint32_t client, std::uint16_t contextHandle, std::int32_t parameter,
                            std::vector<std::uint8_t> data);
// A Set of the context's queue size, as WTQueueSizeSet makes it.
service::Request QueueSizeSet(std::uint32_t client, std::uint16_t contextHandle, std::uint16_t packets);
// The queue read of WTPacketsGet: the oldest `packets`, taken out, into a buffer at `buffer`.
service::Request QueueRead(std::uint32_t client, std::uint16_t contextHandle, std::uint16_t packets,
                           std::uint64_t buffer);

// The request as the library puts it into a packet (the table's keys hold no text).
std::unique_ptr<CEventPacket> PacketOf(const service::Request& request);

}  // namespace qor::bench
