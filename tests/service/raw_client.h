// A minimal client of the link, written against the named objects and the control block alone:
// it takes the handshake steps the library takes, so that the service side can be tested
// without the library.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <span>

#include "link/control_block.h"
#include "service/win_handles.h"

class CEventPacket;

namespace qor::test {

enum class Outcome { Answered, NotAnImage, Closed, NoAnswer };

class RawClient {
public:
    RawClient() = default;
    ~RawClient() { Close(); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // Gate, asking block, request event, ready event (3 s), take-over, data view. False when
    // a step fails; nothing of a failed connect stays open.
    bool Connect();
    // Only the first steps: gate, asking block, request event; as a client that then dies.
    static bool Knock();

    // Packs the request, sets request-written and waits for the answer, which is unpacked into
    // the same packet.
    Outcome Exchange(CEventPacket& packet, DWORD timeoutMs = 3000);
    void Send(CEventPacket& packet);
    // Puts raw bytes at the start of the area (an image of the test's own making) and signals.
    void SendBytes(std::span<const std::uint8_t> image);
    Outcome Receive(CEventPacket& packet, DWORD timeoutMs = 3000);

    // The process the service named in the block: the one the handles were valid in.
    std::uint32_t BlockProcessId() const { return m_blockProcessId; }
    std::span<std::uint8_t> Area() const { return {m_view.Data(), m_view.Size()}; }
    HANDLE Handle(std::uint32_t slot) const;
    // Sets the closed event, as the library's teardown does, and closes everything.
    void Close();

private:
    bool TakeOver(std::span<std::uint8_t, channel::kControlBlockSize> shared);

    std::uint32_t m_blockProcessId = 0;
    std::array<service::UniqueHandle, 6> m_handles;  // in the order of channel::kHandleSlots
    service::MappedView m_view;
};

// The named control block as every client sees it.
bool NamedBlockIsEmpty();

}  // namespace qor::test
