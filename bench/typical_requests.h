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
    const char* what;
    service::Request request;
};

// A context for the context's own requests: a Create on tablet 1's manager for `client`.
service::Request ContextCreation(std::uint32_t client);
// The handle a creation answers; 0 when it made none.
std::uint16_t CreatedHandle(std::span<const std::uint8_t> answerData);

std::vector<TypicalRequest> TypicalRequests(std::uint32_t client, std::uint16_t contextHandle);

// The request as the library puts it into a packet (the table's keys hold no text).
std::unique_ptr<CEventPacket> PacketOf(const service::Request& request);

}  // namespace qor::bench
