// The answer as it is left in the client's data area.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "service/request.h"

class CEventPacket;

namespace qor::service {

// Packs the answer at the start of the area and states the image's real length at offset 8,
// which the raw exchange of OrvEventPacket copies back. `attached` is a queue read's packets, the
// image's attached block. An answer that does not fit goes out without its data (and packets),
// as kStatusAnswerTooLarge. Answers the status that went out.
std::uint16_t WriteAnswer(std::span<std::uint8_t> area, CEventPacket& answer,
                          std::span<const std::uint8_t> attached = {});

// The bytes left for the attached block when the answer to this request, with the request's own
// chain and data, is packed into an area of `areaSize` bytes.
std::uint32_t AttachRoom(std::size_t areaSize, const Request& request);

// What one request image in the data area came to.
struct ServedImage {
    Request request;        // for a refused image only the client is known
    bool refused = false;   // the area held no valid request image
    std::uint16_t status = 0;  // the status that went out
};

// Serves the request image at the start of the area in place: takes it apart and checks it, has
// `answer` answer the request, and packs the answer back. An image that is no valid request is
// answered with its refusal; anything `answer` throws, with kStatusServiceError.
ServedImage ServeImage(std::span<std::uint8_t> area, std::uint32_t client,
                       const std::function<Answer(const Request&)>& answer);

// What a broken service might leave instead of an answer: no image at all.
void WriteGarbage(std::span<std::uint8_t> area);

}  // namespace qor::service
