/*
 * Converts between a client's packet and the plain values the service works on. RequestFromPacket
 * copies keys and data out, so the Request does not depend on the packet's memory; PutAnswer
 * writes the answer back into a packet.
 */
#include "service/request.h"

#include "link/event_packet.h"

namespace qor::service {

bool IsVersionRequest(const Request& request)
{
    // The size test comes first, so both indexes are valid; modes and values are not looked at.
    return request.command == ECommand::Get && request.chain.size() == 2 &&
           request.chain[0].identifier == EObjectIDSystem &&
           request.chain[1].identifier == EParameterIDDriverVersion;
}

std::vector<std::uint8_t> VersionBytes(const VersionRecord& version)
{
    return {version.major, version.minor, version.revision, version.stage, version.build};
}

Request RequestFromPacket(std::uint32_t client, const CEventPacket& packet)
{
    Request request{client, packet.Command, {}, {}, packet.FlagWord};
    for (const OBJECT_KEY& key : packet.Keys) {
        // An identifier of 0 ends the chain; keys behind it are ignored.
        if (key.Identifier == 0)
            break;
        if (key.AddressingMode == kAddressByText)
            request.chain.push_back({key.AddressingMode, key.Identifier, 0, key.Text()});
        else
            request.chain.push_back({key.AddressingMode, key.Identifier, static_cast<std::uint32_t>(key.Value), {}});
    }
    if (packet.Buffer != nullptr)
        request.data.assign(packet.Buffer, packet.Buffer + packet.DataSize);
    return request;
}

void PutAnswer(CEventPacket& packet, const Answer& answer)
{
    if (answer.chain) {
        // The packet keeps its command and flag word while its keys are replaced. The data has to
        // be set afterwards, as this call passes none.
        packet.Initialise(packet.Command, nullptr, 0, nullptr, packet.FlagWord);
        for (const Key& key : *answer.chain) {
            if (key.mode == kAddressByText)
                packet.AddKey(key.identifier, key.text);
            else
                packet.AddKey(key.identifier, key.value, key.mode);
        }
    }
    packet.SetData(static_cast<std::uint32_t>(answer.data.size()), answer.data.data());
    packet.Status = answer.status;
}

}  // namespace qor::service
