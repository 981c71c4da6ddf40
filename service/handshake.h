// The service side of the connect handshake, run when the request event is set.
//
// The gate mutex is held for the whole handshake, until the block is empty again, so that a
// second client waits at the gate instead of overwriting the first one's process id.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "service/channel.h"
#include "service/faults.h"
#include "service/named_objects.h"

namespace qor::service {

struct HandshakeSettings {
    std::uint32_t dataSize = 0;
    bool duplicate = true;            // hand over duplicates made in the client's process
    std::uint32_t takeOverMs = 2000;  // how long the client may take to empty the block
};

enum class TakeOver {
    Done,        // the client emptied a complete block: the channel is its
    Incomplete,  // the client emptied a block it could not use
    Abandoned,   // the client never emptied it: block emptied, ready signal withdrawn
};

class ConnectHandshake {
public:
    // Takes the gate mutex; `stop` cuts the waits short.
    ConnectHandshake(const NamedObjects& objects, const HandshakeSettings& settings, HANDLE stop);
    ~ConnectHandshake();
    ConnectHandshake(const ConnectHandshake&) = delete;
    ConnectHandshake& operator=(const ConnectHandshake&) = delete;

    // The channel of the client whose process id the block holds, with the block filled in; or
    // nothing, and the block empty again, for a refused connect.
    std::unique_ptr<Channel> Offer(std::uint32_t connection, const std::optional<Fault>& fault);
    // Sets the ready event and waits for the client to empty the block.
    TakeOver AwaitTakeOver();

private:
    const NamedObjects& m_objects;
    HandshakeSettings m_settings;
    HANDLE m_stop;
    bool m_gateHeld = false;
    bool m_incomplete = false;
};

}  // namespace qor::service
