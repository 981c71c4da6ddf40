/*
 * Turns one-line requests into packets, sends them through a raw client and flattens what comes
 * back into a Reply that tests can compare. Ask runs MakeRequest, the exchange and ReplyOf on a
 * single packet, which carries the request out and the answer back. The fixture owns one service
 * and one client, and Restart replaces the service after closing the client.
 */
#include "tests/service/service_fixture.h"

#include "link/event_packet.h"
#include "link/image_bytes.h"
#include "link/packet_image.h"
#include "tests/support/child_process.h"

namespace qor::test {

std::unique_ptr<CEventPacket> MakeRequest(ECommand command, const std::vector<ChainKey>& chain,
                                          const std::vector<std::uint8_t>& data)
{
    auto packet = std::make_unique<CEventPacket>();
    packet->Command = command;
    for (const ChainKey& key : chain)
        packet->AddKey(key.identifier, key.value, key.mode);
    packet->SetData(static_cast<std::uint32_t>(data.size()), data.data());
    return packet;
}

Reply ReplyOf(Outcome outcome, CEventPacket& answer)
{
    Reply reply{outcome, answer.Status, {}, {}};
    // Without an answer the packet's data and keys are not a reply, so both lists stay empty.
    if (outcome != Outcome::Answered)
        return reply;
    if (answer.Buffer != nullptr)
        reply.data.assign(answer.Buffer, answer.Buffer + answer.DataSize);
    for (const OBJECT_KEY& key : answer.Keys) {
        // A zero identifier ends the chain; the key slots after it are unused.
        if (key.Identifier == 0)
            break;
        reply.chain.push_back(key.Identifier);
    }
    return reply;
}

Reply Ask(RawClient& client, ECommand command, const std::vector<ChainKey>& chain,
          const std::vector<std::uint8_t>& data)
{
    const std::unique_ptr<CEventPacket> packet = MakeRequest(command, chain, data);
    const Outcome outcome = client.Exchange(*packet);
    return ReplyOf(outcome, *packet);
}

Reply AskVersion(RawClient& client)
{
    return Ask(client, ECommand::Get, {{EObjectIDSystem}, {EParameterIDDriverVersion}});
}

std::vector<std::uint8_t> Le16(std::uint16_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

std::vector<std::uint8_t> Le32s(std::initializer_list<std::uint32_t> values)
{
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t value : values) {
        // Lowest byte first: 0x12345678 is appended as 78 56 34 12.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return bytes;
}

std::vector<std::uint8_t> AttachedBlock(std::span<const std::uint8_t> area)
{
    using namespace qor::image;
    const std::uint32_t count = qor::ReadLe<std::uint32_t>(area, kDescriptorCountOffset).value_or(0);
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::uint64_t at = kDescriptorsOffset + std::uint64_t{n} * kDescriptorSize;
        // A read past the area yields no value, which also compares unequal, so such a descriptor
        // is skipped.
        if (qor::ReadLe<std::uint32_t>(area, at + kDescriptorKindOffset) != kBlobAttached)
            continue;
        const std::uint32_t offset = qor::ReadLe<std::uint32_t>(area, at + kDescriptorBlobOffset).value_or(0);
        const std::uint32_t size = qor::ReadLe<std::uint32_t>(area, at + kDescriptorBlobSizeOffset).value_or(0);
        // Added in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and
        // pass the check.
        if (std::uint64_t{offset} + size > area.size())
            return {};
        return {area.begin() + offset, area.begin() + offset + size};
    }
    return {};
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const ULONGLONG start = GetTickCount64();
    while (!condition()) {
        // The condition is tested before the clock, so even a timeout of 0 tries it once.
        if (GetTickCount64() - start > timeoutMs)
            return false;
        Sleep(5);
    }
    return true;
}

std::wstring ProbeClient() { return L"\"" + SiblingProgram(L"service_probe_client.exe") + L"\""; }

void ServiceTest::Restart(const service::ServiceOptions& options, std::unique_ptr<service::ServiceModel> model)
{
    m_client.Close();
    // The old service has to be gone before Start, which reports AlreadyRunning while another one
    // holds the named objects.
    m_service.reset();
    m_service = std::make_unique<service::TabletService>(options, std::move(model));
    ASSERT_EQ(m_service->Start(), service::StartResult::Started);
}

RawClient& ServiceTest::Client()
{
    // An empty area marks a client that is not connected, as after Restart.
    if (m_client.Area().empty()) {
        EXPECT_TRUE(m_client.Connect());
    }
    return m_client;
}

}  // namespace qor::test
