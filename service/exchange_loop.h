// A channel's exchange thread: waits for the client's request, answers it in the same area and
// sets answer-ready, until the client closes the channel, its process ends or the service stops
// the channel.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "service/channel.h"
#include "service/faults.h"
#include "service/request_dispatch.h"
#include "service/request_log.h"

namespace qor::service {

struct ExchangeContext {
    const RequestDispatch& dispatch;
    FaultSwitches& faults;
    RequestLog& log;
    HANDLE ended;  // set when a loop ends by itself, so that the service reaps it
};

// The channel whose request this thread is handling: what the model posts meanwhile is raised by
// that request. Null on any other thread.
const Channel* ServingChannel();

class ExchangeLoop {
public:
    ExchangeLoop(std::unique_ptr<Channel> channel, const ExchangeContext& context);
    // Stops and joins the thread; the channel's handles go with the loop.
    ~ExchangeLoop();
    ExchangeLoop(const ExchangeLoop&) = delete;
    ExchangeLoop& operator=(const ExchangeLoop&) = delete;

    // Ends the thread and waits for it. Afterwards nothing in this process waits on the channel's
    // events, so a closed signal set now reaches the client.
    void Stop();
    // The client closed the channel or its process ended.
    bool Ended() const { return m_ended; }
    Channel& GetChannel() { return *m_channel; }

private:
    void Run();
    void Serve();

    std::unique_ptr<Channel> m_channel;
    ExchangeContext m_context;
    UniqueHandle m_stop;
    std::atomic<bool> m_ended = false;
    std::thread m_thread;
};

}  // namespace qor::service
