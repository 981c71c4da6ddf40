/*
 * Runs a client's exchanges with the tablet service inside one process, trapping when an answer
 * breaks the protocol. Ask packs a request into a fresh area, Serve lets the dispatcher turn it
 * into the answer in that same area, and Ask unpacks the result for its caller. OpenContext is a
 * series of such exchanges. The model keeps its state between calls, so later requests meet what
 * earlier ones left.
 */
#include "tests/fuzz/service_exchange.h"

#include <variant>

#include "link/event_packet.h"
#include "link/image_bytes.h"
#include "link/packet_image.h"
#include "service/answer_image.h"
#include "service/model/config_reader.h"
#include "service/model/default_config.h"
#include "service/request.h"
#include "service/service_status.h"

namespace qor::fuzz {
namespace {

constexpr VersionRecord kServiceVersion{7, 5, 1, 5, 43};

// WTOpen's platform data: options CXO_MESSAGES | CXO_CSRMESSAGES, the default message base, the
// owner window at offset 8.
const std::vector<std::uint8_t> kPlatformData = {0x0C, 0, 0xF0, 0x7F, 0, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0};

// The order matters to the reader of the chain: it runs from the tablet down to the context, found
// by its handle, with the parameter last.
std::vector<ChainKey> OnContext(std::uint16_t systemId, std::uint16_t handle, std::int32_t parameter)
{
    return {{EObjectIDTablet, systemId}, {EObjectIDTabletMgr}, {EObjectIDContext, handle, kAddressByHandle}, {parameter}};
}

}  // namespace

const service::model::ModelConfig& DefaultConfig()
{
    // Parsed at the first call and kept until the program ends, so the reference stays valid.
    // Should the built-in text be refused, std::get throws std::bad_variant_access.
    static const service::model::ModelConfig config =
        std::get<service::model::ModelConfig>(service::model::ParseConfig(service::model::kDefaultConfig));
    return config;
}

// Members are built in the order the class declares them, so m_model must stay declared before
// m_dispatch, which is given it here.
ServiceExchange::ServiceExchange(const service::model::ModelConfig& config)
    : m_model(config), m_dispatch(kServiceVersion, m_model)
{
}

std::uint16_t ServiceExchange::Serve(std::span<std::uint8_t> area)
{
    const std::uint16_t status = service::ServeImage(area, kClient, [this](const service::Request& request) {
        service::Answer answer = m_dispatch.Handle(request, m_pending);
        Check(answer.attached.size() <= request.attachRoom);
        return answer;
    }).status;
    // Refusals with other statuses are proper answers to bad input and pass.
    Check(status != service::kStatusServiceError);

    // What the client's Unpack and the raw exchange's copy-back read.
    CEventPacket answer;
    Check(answer.Unpack(area.data(), static_cast<std::uint32_t>(area.size())) == kStatusSuccess);
    Check(answer.Status == status);
    const auto length = ReadLe<std::uint32_t>(std::span<const std::uint8_t>(area), image::kImageSizeOffset);
    // The length is tested for presence before it is read; one beyond the area would send a copier
    // past its end.
    Check(length && *length <= area.size());
    return status;
}

Reply ServiceExchange::Ask(ECommand command, const std::vector<ChainKey>& chain, const std::vector<std::uint8_t>& data)
{
    CEventPacket request;
    request.Command = command;
    for (const ChainKey& key : chain)
        request.AddKey(key.identifier, key.value, key.mode);
    request.SetData(static_cast<std::uint32_t>(data.size()), data.data());
    std::vector<std::uint8_t> area(kAreaSize);
    Check(request.Pack(area.data(), kAreaSize, nullptr));
    Reply reply{Serve(area), {}};
    CEventPacket answer;
    answer.Unpack(area.data(), kAreaSize);
    // Without a buffer the reply's data stays empty. Otherwise the bytes are copied, as the area
    // ends with this call.
    if (answer.Buffer != nullptr)
        reply.data.assign(answer.Buffer, answer.Buffer + answer.DataSize);
    return reply;
}

std::uint16_t ServiceExchange::OpenContext(std::uint16_t systemId)
{
    const std::vector<std::uint8_t> creation = {0x11, 0, 0, 0, kClient, 0, 0, 0};
    const Reply made = Ask(ECommand::Create,
                           {{EObjectIDTablet, systemId}, {EObjectIDTabletMgr}, {EParameterIDActiveContext}}, creation);
    if (made.status != kStatusSuccess || made.data.size() != creation.size())
        return 0;
    // The handle is the first two bytes, low byte first: 02 01 gives 0x0102.
    const auto handle = static_cast<std::uint16_t>(made.data[0] | made.data[1] << 8);
    Ask(ECommand::Set, OnContext(systemId, handle, EParameterIDPlatformData), kPlatformData);
    Ask(ECommand::Set, OnContext(systemId, handle, EParameterIDStatus), {0, 0});
    return handle;
}

}  // namespace qor::fuzz
