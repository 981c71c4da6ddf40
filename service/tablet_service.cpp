#include "service/tablet_service.h"

#include "link/packet_image.h"
#include "service/model/tablet_model.h"
#include "service/system_pointer.h"

namespace qor::service {

TabletService::TabletService(ServiceOptions options, std::unique_ptr<ServiceModel> model)
    : m_options(options),
      m_model(model ? std::move(model) : model::MakeDefaultModel()),
      m_dispatch(m_options.version, *m_model)
{
    m_model->SetMessagePost([this](std::uint32_t client, const WindowMessage& message) { Notify(client, message); });
    if (m_options.drivePointer)
        m_model->SetPointerSink(SendPointerAction);
}

// The connect thread must be joined first, because destroying a thread object that is still
// joinable ends the program.
TabletService::~TabletService() { Stop(); }

// Goes past the dispatch and the client loops, so it needs no running service.
Answer TabletService::GetValue(const KeyChain& chain) { return m_model->Handle({0, ECommand::Get, chain, {}, 0}); }

Answer TabletService::SetValue(const KeyChain& chain, std::vector<std::uint8_t> data)
{
    return m_model->Handle({0, ECommand::Set, chain, std::move(data), 0});
}

PenResult TabletService::Pen(PenSample sample)
{
    if (!sample.time)
        sample.time = GetTickCount();
    return m_model->Feed(sample);
}

StartResult TabletService::Start()
{
    if (m_objects)
        return StartResult::AlreadyRunning;
    if (m_options.dataSize < qor::image::kHeaderSize)
        return StartResult::Failed;
    StartResult result = StartResult::Failed;
    m_objects = NamedObjects::Create(result);
    m_stop = MakeEvent(true);
    m_loopEnded = MakeEvent();
    if (!m_objects || !m_stop || !m_loopEnded) {
        m_objects.reset();
        return result == StartResult::Started ? StartResult::Failed : result;
    }
    m_model->SetScreen(VirtualScreen());
    m_screen = std::make_unique<ScreenWatch>([this](const ScreenArea& screen) { m_model->SetScreen(screen); });
    m_connectThread = std::thread([this] { ConnectLoop(); });
    return StartResult::Started;
}

void TabletService::Stop()
{
    if (!m_objects)
        return;
    SetEvent(m_stop.Get());
    m_connectThread.join();

    std::map<std::uint32_t, std::unique_ptr<ExchangeLoop>> loops;
    {
        const std::scoped_lock guard(m_lock);
        loops.swap(m_loops);
    }
    // Every loop stops first: a closed signal must reach the client, not one of our own waits.
    for (auto& [pid, loop] : loops)
        loop->Stop();
    for (auto& [pid, loop] : loops)
        SetEvent(loop->GetChannel().Closed());
    loops.clear();
    m_screen.reset();
    m_objects.reset();
    m_stop.Reset();
    m_loopEnded.Reset();
}

void TabletService::ConnectLoop()
{
    const HandshakeSettings settings{m_options.dataSize, !m_options.ownHandles, m_options.takeOverMs};
    for (;;) {
        // Built anew each round because the watched processes change. When several handles are
        // signaled the lowest index is reported, so a stop wins over waiting requests.
        std::vector<HANDLE> waits = {m_stop.Get(), m_objects->RequestEvent(), m_loopEnded.Get()};
        // A wait takes at most 64 handles, which leaves 61 for client processes.
        const std::vector<HANDLE> watched = m_watch.Handles(MAXIMUM_WAIT_OBJECTS - waits.size());
        waits.insert(waits.end(), watched.begin(), watched.end());
        const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0 + 1) {
            ServeConnect(settings);
        } else if (woken == WAIT_OBJECT_0 + 2) {
            ReapEnded();
        } else if (woken > WAIT_OBJECT_0 + 2 && woken < WAIT_OBJECT_0 + waits.size()) {
            // These clients lost their channel earlier while their process was still running; the
            // model hears that they are gone only now.
            for (const std::uint32_t pid : m_watch.TakeEnded())
                m_model->ClientGone(pid);
        } else {
            // Both the stop signal and a failed wait end the thread.
            return;
        }
    }
}

void TabletService::ServeConnect(const HandshakeSettings& settings)
{
    ConnectHandshake handshake(*m_objects, settings, m_stop.Get());
    std::unique_ptr<Channel> channel = handshake.Offer(++m_connections, m_faults.TakeForConnect());
    if (!channel)
        return;
    // Registered before the ready signal: once the client has its handles, the channel is known.
    const std::uint32_t pid = channel->ClientPid();
    // The returned pointer serves only to recognize this loop again in Settle, which runs after
    // the wait for the client to take over.
    const ExchangeLoop* loop = Accept(std::move(channel));
    Settle(pid, loop, handshake.AwaitTakeOver());
}

const ExchangeLoop* TabletService::Accept(std::unique_ptr<Channel> channel)
{
    const std::uint32_t pid = channel->ClientPid();
    // A client that connects again has dropped its old channel; it goes before the new one
    // answers anything.
    std::unique_ptr<ExchangeLoop> replaced;
    {
        const std::scoped_lock guard(m_lock);
        if (const auto found = m_loops.find(pid); found != m_loops.end()) {
            replaced = std::move(found->second);
            m_loops.erase(found);
        }
    }
    replaced.reset();
    // The process is connected again, so its exit is handled through the new loop and no longer
    // through the old watch.
    m_watch.Forget(pid);
    auto loop = std::make_unique<ExchangeLoop>(std::move(channel),
                                               ExchangeContext{m_dispatch, m_faults, m_log, m_loopEnded.Get()});
    const ExchangeLoop* started = loop.get();
    const std::scoped_lock guard(m_lock);
    m_loops.emplace(pid, std::move(loop));
    return started;
}

void TabletService::Settle(std::uint32_t clientPid, const ExchangeLoop* loop, TakeOver takeOver)
{
    std::unique_ptr<ExchangeLoop> dropped;
    {
        const std::scoped_lock guard(m_lock);
        // The loop may be gone already: closed by a test, or ended with its client.
        const auto found = m_loops.find(clientPid);
        // The pointer is compared and never followed, since the loop it names may already have
        // been destroyed.
        if (found == m_loops.end() || found->second.get() != loop)
            return;
        if (takeOver == TakeOver::Done)
            return;
        // Any result but Done drops the client. The loop lives to the end of the function, so its
        // channel can still be reached below.
        dropped = std::move(found->second);
        m_loops.erase(found);
    }
    // A client that emptied the block holds the duplicates now, whatever it made of them.
    if (takeOver == TakeOver::Abandoned)
        dropped->GetChannel().RevokeHandOver();
}

void TabletService::ReapEnded()
{
    std::vector<std::unique_ptr<ExchangeLoop>> ended;
    {
        const std::scoped_lock guard(m_lock);
        // The event says that some loop ended but not which, so all are checked. A wake-up from
        // CloseChannel may find none.
        for (auto entry = m_loops.begin(); entry != m_loops.end();) {
            if (entry->second->Ended()) {
                ended.push_back(std::move(entry->second));
                entry = m_loops.erase(entry);
            } else {
                ++entry;
            }
        }
    }
    for (const std::unique_ptr<ExchangeLoop>& loop : ended) {
        const Channel& channel = loop->GetChannel();
        // A zero timeout only asks whether the process has exited. If it still runs it has merely
        // lost its channel, and the connect thread reports it when it does exit.
        if (WaitForSingleObject(channel.ClientProcess(), 0) == WAIT_OBJECT_0)
            m_model->ClientGone(channel.ClientPid());
        else
            m_watch.Watch(channel.ClientPid());
    }
}

std::vector<std::uint32_t> TabletService::Clients()
{
    std::vector<std::uint32_t> clients;
    const std::scoped_lock guard(m_lock);
    for (const auto& [pid, loop] : m_loops) {
        // An ended loop stays in the map until the connect thread collects it, so it is left out
        // here.
        if (!loop->Ended())
            clients.push_back(pid);
    }
    return clients;
}

bool TabletService::CloseChannel(std::uint32_t clientPid)
{
    std::unique_ptr<ExchangeLoop> loop;
    {
        const std::scoped_lock guard(m_lock);
        const auto found = m_loops.find(clientPid);
        if (found == m_loops.end())
            return false;
        // Out of the map first, so no notification can be queued on a channel that is being
        // closed.
        loop = std::move(found->second);
        m_loops.erase(found);
    }
    loop->Stop();
    SetEvent(loop->GetChannel().Closed());
    // The connect thread takes the process into its waits.
    m_watch.Watch(clientPid);
    // Without this wake-up the thread would sleep on with its old list of handles and miss the
    // exit of this process.
    SetEvent(m_loopEnded.Get());
    return true;
}

template <class Push>
bool TabletService::Queue(std::uint32_t clientPid, Push push)
{
    // Held until the signal is sent, so the loop cannot be removed and destroyed while its channel
    // is in use.
    const std::scoped_lock guard(m_lock);
    const auto found = m_loops.find(clientPid);
    if (found == m_loops.end() || found->second->Ended())
        return false;
    Channel& channel = found->second->GetChannel();
    push(channel.Notifications());
    // Signaled after the push, so that a client woken by it finds the entry in the queue.
    SetEvent(channel.ServiceRequest());
    return true;
}

bool TabletService::Notify(std::uint32_t clientPid, const WindowMessage& message)
{
    return Queue(clientPid, [&](NotificationQueue& queue) { queue.Push(ArchiveForm(message)); });
}

bool TabletService::NotifyInProcess(std::uint32_t clientPid, const WindowMessage& message)
{
    return Queue(clientPid, [&](NotificationQueue& queue) { queue.Push(NotificationMap(message)); });
}

bool TabletService::NotifyRaw(std::uint32_t clientPid, std::vector<std::uint8_t> data)
{
    return Queue(clientPid, [&](NotificationQueue& queue) { queue.Push(std::move(data)); });
}

}  // namespace qor::service
