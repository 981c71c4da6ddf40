/*
 * Builds the benchmark's requests as plain values: a command, a chain of keys leading to the
 * object or parameter, and data bytes laid out by hand in little-endian order. Requests about a
 * context need its handle, which CreatedHandle reads from the answer to ContextCreation. PacketOf
 * then turns any such request into the packet that is sent or packed.
 */
#include "bench/typical_requests.h"

#include "link/event_packet.h"
#include "link/queue_attachment.h"

namespace qor::bench {
namespace {

using service::Key;
using service::KeyChain;
using service::Request;

constexpr std::uint32_t kTabletSystemId = 1;  // the built-in set-up's tablet

Key ByValue(std::int32_t identifier, std::uint32_t value = 0) { return {kAddressByValue, identifier, value, {}}; }

// Puts the tablet and its manager before the given keys, so a context's status becomes a chain of
// four: tablet, manager, context, parameter.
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

// The argument's type decides how many bytes are added: a std::uint16_t of 0x0102 adds 02 01,
// while a plain int would add four bytes and shift every later field.
template <class Unsigned>
void AppendLe(std::vector<std::uint8_t>& bytes, Unsigned value)
{
    for (std::size_t shift = 0; shift < 8 * sizeof value; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}
void AppendLe32(std::vector<std::uint8_t>& bytes, std::uint32_t value) { AppendLe(bytes, value); }

// Queue requests take another route than OnManager: no tablet or manager key, and the context is
// addressed by handle as an active context.
KeyChain OnQueue(std::uint16_t contextHandle, std::int32_t parameter)
{
    return {ByValue(EObjectIDTAA), {kAddressByHandle, EObjectIDActiveContext, contextHandle, {}}, ByValue(parameter)};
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

// The handle is the first two bytes, low byte first: 34 12 gives 0x1234. An answer of any length
// but 8 gives 0.
std::uint16_t CreatedHandle(std::span<const std::uint8_t> answerData)
{
    return answerData.size() == 8 ? static_cast<std::uint16_t>(answerData[0] | answerData[1] << 8) : 0;
}

// Only the last request uses `contextHandle`; the others can be answered without a context.
std::vector<TypicalRequest> TypicalRequests(std::uint32_t client, std::uint16_t contextHandle)
{
    const Key tablet = ByValue(EObjectIDTablet, kTabletSystemId);
    const Key context = {kAddressByHandle, EObjectIDContext, contextHandle, {}};
    return {
        {"tablet_name", "tablet name", Make(client, ECommand::Get, {tablet, ByValue(EParameterIDName)})},
        {"manager_dimensions", "manager dimensions", Make(client, ECommand::Get, OnManager({ByValue(EParameterIDDimensions)}))},
        {"interface_version", "interface version", Make(client, ECommand::Get, {ByValue(EObjectIDTAA), ByValue(EParameterIDSpecVersion)})},
        {"context_status", "context status", Make(client, ECommand::Get, OnManager({context, ByValue(EParameterIDStatus)}))},
    };
}

// `data` goes out unchanged, so the caller encodes it in the width and byte order of the
// parameter.
Request ContextSet(std::uint32_t client, std::uint16_t contextHandle, std::int32_t parameter,
                   std::vector<std::uint8_t> data)
{
    const Key context = {kAddressByHandle, EObjectIDContext, contextHandle, {}};
    return Make(client, ECommand::Set, OnManager({context, ByValue(parameter)}), std::move(data));
}

Request QueueSizeSet(std::uint32_t client, std::uint16_t contextHandle, std::uint16_t packets)
{
    std::vector<std::uint8_t> size;
    AppendLe(size, packets);
    return Make(client, ECommand::Set, OnQueue(contextHandle, EParameterIDRange), std::move(size));
}

Request QueueRead(std::uint32_t client, std::uint16_t contextHandle, std::uint16_t packets, std::uint64_t buffer)
{
    // QueueRequest: its size, the mode (0: the oldest, taken out), begin and end serials, the
    // most packets, the counts the answer fills in, the buffer address twice.
    std::vector<std::uint8_t> record;
    AppendLe32(record, kQueueRequestSize);
    AppendLe32(record, 0);
    AppendLe(record, std::uint16_t{0});
    AppendLe(record, std::uint16_t{0});
    AppendLe(record, packets);
    // The fields so far end at byte 14. Zeros up to 24 leave the answer's counts clear and put the
    // two 64-bit addresses at offsets 24 and 32.
    record.resize(24, 0);
    AppendLe(record, buffer);
    AppendLe(record, buffer);
    // Brings the record to exactly the size announced in its first field.
    record.resize(kQueueRequestSize, 0);
    return Make(client, ECommand::Get, OnQueue(contextHandle, EParameterIDQueue), std::move(record));
}

// Keys are added in chain order, from the outer object inwards. The client is not carried in the
// packet, so whoever handles it has to supply the client separately, as ServiceStep does.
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
