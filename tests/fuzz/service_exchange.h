// One client's channel to the service, without the channel: the data area is served as
// tablet-sim's exchange loop serves it (the image taken apart, checked, dispatched to a tablet
// model, the answer packed back into the area), and the model takes pen readings besides. The
// window messages the model raises go nowhere: they are the service's own words, not input.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "service/model/model_config.h"
#include "service/model/tablet_model.h"
#include "service/notifications.h"
#include "service/request_dispatch.h"

namespace qor::fuzz {

// A key of a request's chain, as the library adds it.
struct ChainKey {
    std::int32_t identifier = 0;
    std::uint32_t value = 0;
    std::int32_t mode = 0;
};

struct Reply {
    std::uint16_t status = 0;
    std::vector<std::uint8_t> data;
};

class ServiceExchange {
public:
    static constexpr std::uint32_t kClient = 0x22;  // the process id of the client
    static constexpr std::size_t kAreaSize = 4096;  // the data area of the exchanges Ask makes

    explicit ServiceExchange(const service::model::ModelConfig& config);

    // The request image the client left in the area becomes the answer image; answers the status
    // that went out, or traps when the answer is one the client could not take apart, or reports
    // a failure of the service itself.
    std::uint16_t Serve(std::span<std::uint8_t> area);
    // A request packed as the library packs it, served in an area of its own.
    Reply Ask(ECommand command, const std::vector<ChainKey>& chain, const std::vector<std::uint8_t>& data = {});
    // A context on the tablet with that system ID, opened and enabled as WTOpen does, its owner
    // told of packets and cursor changes; answers its handle (0 when the model refused it).
    std::uint16_t OpenContext(std::uint16_t systemId);
    service::PenResult Pen(const service::PenSample& sample) { return m_model.Feed(sample); }
    // The client's process has ended.
    void ClientGone() { m_model.ClientGone(kClient); }

private:
    service::model::TabletModel m_model;
    service::NotificationQueue m_pending;
    service::RequestDispatch m_dispatch;
};

// Traps, so that the fuzzer keeps the input, unless the condition holds.
inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The built-in set-up, read once.
const service::model::ModelConfig& DefaultConfig();

}  // namespace qor::fuzz
