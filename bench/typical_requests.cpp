#include "bench/typical_requests.h"

#include "link/event_packet.h"

namespace qor::bench {
namespace {

using service::Key;
using service::KeyChain;
using service::Request;

constexpr std::uint32_t kTabletSystemId = 1;  // the built-in set-up's tablet

Key ByValue(std::int32_t identifier, std::uint32_t value = 0) { return {kAddressByValue, identifier, value, {}}; }

KeyChain OnManager(std::initializer_list<Key> keys)
{
    KeyChain chain = {ByValue(EObjectIDTablet, kTabletSystemId), ByValue(EObjectIDTabletMgr)};
    chain.insert(chain.end(), keys);
    return chain;
}

Request Make(std::uint32_t client, ECommand command, KeyChain chain, std::vector<std::uint8_t> data = {})
{
    return {client, command, std::move(chain), std::move(data), 0};
}

void AppendLe32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

Request ContextCreation(std::uint32_t client)
{
    constexpr std::uint32_t kApplicationObject = 1;
    std::vector<std::uint8_t> record;
    AppendLe32(record, kApplicationObject);
    AppendLe32(record, client);
    return Make(client, ECommand::Create, OnManager({ByValue(EParameterIDActiveContext)}), std::move(record));
}

std::uint16_t CreatedHandle(std::span<const std::uint8_t> answerData)
{
    return answerData.size() == 8 ? static_cast<std::uint16_t>(answerData[0] | answerData[1] << 8) : 0;
}

std::vector<TypicalRequest> TypicalRequests(std::uint32_t client, std::uint16_t contextHandle)
{
    const Key tablet = ByValue(EObjectIDTablet, kTabletSystemId);
    const Key context = {kAddressByHandle, EObjectIDContext, contextHandle, {}};
    return {
        {"tablet name", Make(client, ECommand::Get, {tablet, ByValue(EParameterIDName)})},
        {"manager dimensions", Make(client, ECommand::Get, OnManager({ByValue(EParameterIDDimensions)}))},
        {"interface version", Make(client, ECommand::Get, {ByValue(EObjectIDTAA), ByValue(EParameterIDSpecVersion)})},
        {"context status", Make(client, ECommand::Get, OnManager({context, ByValue(EParameterIDStatus)}))},
    };
}

std::unique_ptr<CEventPacket> PacketOf(const Request& request)
{
    auto packet = std::make_unique<CEventPacket>();
    packet->Command = request.command;
    packet->FlagWord = request.flagWord;
    for (const Key& key : request.chain)
        packet->AddKey(key.identifier, key.value, key.mode);
    packet->SetData(static_cast<std::uint32_t>(request.data.size()), request.data.data());
    return packet;
}

}  // namespace qor::bench
