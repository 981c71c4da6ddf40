// A request as the service sees it once its image has been taken apart, and the answer that
// goes back. Plain values: the dispatch, the model, the faults and the log work on these, never
// on the shared area.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/answer_records.h"
#include "link/vocabulary.h"

class CEventPacket;

namespace qor::service {

struct Key {
    std::int32_t mode = 0;
    std::int32_t identifier = 0;
    std::uint32_t value = 0;  // 0 for a text key
    std::string text;         // the text of a mode-6 key

    friend auto operator<=>(const Key&, const Key&) = default;
};

using KeyChain = std::vector<Key>;

struct Request {
    std::uint32_t client = 0;  // process id of the client whose channel carried it
    ECommand command = ECommand{0};
    KeyChain chain;
    std::vector<std::uint8_t> data;
    std::uint32_t flagWord = 0;
    // The most bytes of packets a queue read's answer can carry in the client's area.
    std::uint32_t attachRoom = UINT32_MAX;

    // The identifier of the chain's last key: the parameter; 0 for an empty chain.
    std::int32_t Parameter() const { return chain.empty() ? 0 : chain.back().identifier; }
};

struct Answer {
    std::uint16_t status = kStatusSuccess;
    std::vector<std::uint8_t> data;   // none: the answer carries no data block
    std::optional<KeyChain> chain;    // replaces the request's chain when given
    std::vector<std::uint8_t> attached = {};  // a queue read's packets, for the image's attached block
};

// Get of EParameterIDDriverVersion on EObjectIDSystem.
bool IsVersionRequest(const Request& request);
// The 5 bytes of the version answer.
std::vector<std::uint8_t> VersionBytes(const VersionRecord& version);

Request RequestFromPacket(std::uint32_t client, const CEventPacket& packet);
// Turns the unpacked request packet into the answer packet: status, data and, when the answer
// names one, its chain.
void PutAnswer(CEventPacket& packet, const Answer& answer);

}  // namespace qor::service
