// What the service tests share: a service on threads of the test program, a client of this
// process, and requests in one line.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "link/vocabulary.h"
#include "service/tablet_service.h"
#include "tests/service/raw_client.h"

namespace qor::test {

struct ChainKey {
    std::int32_t identifier;
    std::uint32_t value = 0;
    std::int32_t mode = kAddressByValue;
};

struct Reply {
    Outcome outcome = Outcome::NoAnswer;
    std::uint16_t status = 0;
    std::vector<std::uint8_t> data;
    std::vector<std::int32_t> chain;  // the answer's key identifiers
};

std::unique_ptr<CEventPacket> MakeRequest(ECommand command, const std::vector<ChainKey>& chain,
                                          const std::vector<std::uint8_t>& data = {});
Reply Ask(RawClient& client, ECommand command, const std::vector<ChainKey>& chain,
          const std::vector<std::uint8_t>& data = {});
Reply AskVersion(RawClient& client);
Reply ReplyOf(Outcome outcome, CEventPacket& answer);

// Little-endian bytes of 16-bit and 32-bit values, as the model's values are laid out.
std::vector<std::uint8_t> Le16(std::uint16_t value);
std::vector<std::uint8_t> Le32s(std::initializer_list<std::uint32_t> values);

// The attached block of the answer image in the client's area (a queue read's packets); empty
// for none.
std::vector<std::uint8_t> AttachedBlock(std::span<const std::uint8_t> area);

// Waits a bounded while for something the service does on its own threads.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

std::wstring ProbeClient();

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override { Restart({}); }
    // A fresh service; without a model, the built-in set-up.
    void Restart(const service::ServiceOptions& options, std::unique_ptr<service::ServiceModel> model = nullptr);

    service::TabletService& Service() { return *m_service; }
    // This process's client, connected on first use.
    RawClient& Client();

private:
    std::unique_ptr<service::TabletService> m_service;
    RawClient m_client;
};

}  // namespace qor::test
