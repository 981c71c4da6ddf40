// The development tablet service: the service side of the link, run on threads of the calling
// program. tablet-sim.exe wraps it; in-process tests run the library against it.
//
//   qor::service::TabletService service;            // default options, the built-in tablet
//   ASSERT_EQ(service.Start(), StartResult::Started);  // the named objects exist on return
//   ...                                              // clients connect, requests are answered
//   service.Stop();                                  // or let the destructor do it
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/answer_records.h"
#include "service/client_watch.h"
#include "service/exchange_loop.h"
#include "service/faults.h"
#include "service/handshake.h"
#include "service/named_objects.h"
#include "service/notifications.h"
#include "service/request_dispatch.h"
#include "service/request_log.h"
#include "service/screen_watch.h"
#include "service/service_model.h"

namespace qor::service {

struct ServiceOptions {
    std::uint32_t dataSize = 65536;  // each channel's data area, at least the image header (148)
    // Hand over the service's own handle values (the block then names this process) instead of
    // duplicates made in the client's process. A client in this process always gets duplicates.
    bool ownHandles = false;
    VersionRecord version{7, 5, 1, 5, 43};
    std::uint32_t takeOverMs = 2000;  // how long a client may take to empty the control block
    // The pen moves the system pointer and clicks (as the model's mouse switches allow):
    // tablet-sim's, not for tests that share a desktop.
    bool drivePointer = false;
};

class TabletService {
public:
    // Without a model the service simulates the built-in set-up.
    explicit TabletService(ServiceOptions options = {}, std::unique_ptr<ServiceModel> model = nullptr);
    ~TabletService();
    TabletService(const TabletService&) = delete;
    TabletService& operator=(const TabletService&) = delete;

    // Creates the named objects and starts accepting clients; from now on the system contexts
    // follow the system's screen. AlreadyRunning when another service holds the names.
    StartResult Start();
    // Ends every exchange, sets every channel's closed event, then closes everything.
    void Stop();

    // Process ids of the clients with a channel, in ascending order.
    std::vector<std::uint32_t> Clients();
    // Sets the client's closed event now and drops its channel. False for an unknown client.
    bool CloseChannel(std::uint32_t clientPid);

    // Queues a window message for the client and sets its service-request event; its next
    // Listen is answered with EObjectIDClientNotify, EParameterIDPostMessage and the data.
    // False when the client has no channel.
    bool Notify(std::uint32_t clientPid, const WindowMessage& message);           // settings archive
    bool NotifyInProcess(std::uint32_t clientPid, const WindowMessage& message);  // 8-byte reference
    bool NotifyRaw(std::uint32_t clientPid, std::vector<std::uint8_t> data);      // exactly these bytes

    // Reads or changes a model value as a Get or Set of the chain from no client (process id 0)
    // would: the model's own answer, with no fault applied and nothing logged.
    Answer GetValue(const KeyChain& chain);
    Answer SetValue(const KeyChain& chain, std::vector<std::uint8_t> data);

    // A reading of a simulated tablet, timed now unless it says when: packets for the context
    // that has the cursor, and the messages their owners asked for.
    PenResult Pen(PenSample sample);

    FaultSwitches& Faults() { return m_faults; }
    RequestLog& Log() { return m_log; }
    ServiceModel& Model() { return *m_model; }
    const ServiceOptions& Options() const { return m_options; }

private:
    void ConnectLoop();
    void ServeConnect(const HandshakeSettings& settings);
    // Registers the channel and starts its exchange loop; answers the loop.
    const ExchangeLoop* Accept(std::unique_ptr<Channel> channel);
    // Ends the handshake for the loop's channel: unless the client took the channel the loop is
    // dropped again, and the duplicates of a client that never emptied the block are closed.
    void Settle(std::uint32_t clientPid, const ExchangeLoop* loop, TakeOver takeOver);
    void ReapEnded();
    // Runs `push` on the client's queue and signals the client.
    template <class Push>
    bool Queue(std::uint32_t clientPid, Push push);

    ServiceOptions m_options;
    std::unique_ptr<ServiceModel> m_model;
    RequestDispatch m_dispatch;
    FaultSwitches m_faults;
    RequestLog m_log;

    std::unique_ptr<NamedObjects> m_objects;
    UniqueHandle m_stop;
    UniqueHandle m_loopEnded;
    std::thread m_connectThread;
    std::uint32_t m_connections = 0;

    std::mutex m_lock;  // guards m_loops
    std::map<std::uint32_t, std::unique_ptr<ExchangeLoop>> m_loops;
    ClientWatch m_watch;  // clients that lost their channel but live on
    std::unique_ptr<ScreenWatch> m_screen;
};

}  // namespace qor::service
