// What answers the requests that are not about the link itself (the version, notifications):
// the objects a key chain names. tablet-sim's is the tablet model (service/model/); tests may
// put their own behind the same call.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "service/pen_sample.h"
#include "service/pointer.h"
#include "service/request.h"
#include "service/window_message.h"

namespace qor::service {

// A context that takes pen input: its handle as the application holds it, and its owner.
struct EnabledContext {
    std::uint32_t handle = 0;
    std::uint32_t owner = 0;  // the process id of the client that made it
};

class ServiceModel {
public:
    virtual ~ServiceModel() = default;
    // Called on the exchange thread of the request's channel; channels run side by side, so an
    // implementation guards its own state.
    virtual Answer Handle(const Request& request) = 0;
    // The client's process has ended: what it made goes with it. Its channel may end earlier
    // and be made again (the library rebuilds a channel after a timeout); that keeps everything.
    virtual void ClientGone(std::uint32_t) {}

    // Where the model sends the window messages its objects raise, for the client of that
    // process id. Set once, before any request.
    using MessagePost = std::function<void(std::uint32_t client, const WindowMessage& message)>;
    virtual void SetMessagePost(MessagePost) {}
    // Where the model sends what the pen does to the system pointer. Set once, before any
    // reading; without it the pointer stays where it is.
    using PointerSink = std::function<void(const PointerAction& action)>;
    virtual void SetPointerSink(PointerSink) {}
    // The system's screen, for the system contexts' rectangles (unless the set-up fixes one).
    virtual void SetScreen(const ScreenArea&) {}
    // A reading of one of the simulated tablets, with its time set.
    virtual PenResult Feed(const PenSample&) { return PenResult::NoTablet; }
    // The first enabled context (tablet by tablet, each in overlap order), of `owner`'s process
    // when one is named, at once when there is one, else as soon as a client enables one within
    // `withinMs`; nothing when none was.
    virtual std::optional<EnabledContext> WaitForEnabledContext(std::uint32_t withinMs,
                                                                std::optional<std::uint32_t> owner)
    {
        return std::nullopt;
    }
};

}  // namespace qor::service
