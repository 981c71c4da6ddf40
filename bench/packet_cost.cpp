#include "bench/packet_cost.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/clock.h"
#include "bench/pen_partner.h"
#include "include/wintab.h"

namespace qor::bench {
namespace {

// The serial lies directly behind the four status bytes at the packet's start.
constexpr std::size_t kSerialAt = 4;
constexpr int kQueueSize = 1024;
// After 32,767 the serial goes on with 1, not 0, which MeasureSustained relies on.
constexpr std::uint32_t kHighestSerial = 0x7FFF;
constexpr int kReads = 41;
constexpr int kLatencies = 401;
constexpr std::uint32_t kOfferedRate = 12500;  // samples per second, above the 10,000 aimed at
constexpr std::uint32_t kSustainSeconds = 10;
constexpr DWORD kWaitMs = 5000;

double Nanoseconds(std::int64_t ticks) { return static_cast<double>(ticks) * 1e9 / TicksPerSecond(); }

// Sorts a copy and picks by index: of 401 values a share of 0.99 gives 396, with four larger ones
// behind it. The minimum keeps a share of 1 inside the list, which must not be empty.
double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(share * static_cast<double>(values.size())))];
}

// The application's side: the library, a window and a context with messages on it.
class Application {
public:
    explicit Application(HMODULE library) : m_library(library) {}
    // Closes the context before the window it was opened on, and calls the library to do so, so
    // the library must still be loaded.
    ~Application()
    {
        if (m_context != nullptr)
            Entry<BOOL WINAPI(HCTX)>("WTClose")(m_context);
        if (m_window != nullptr)
            DestroyWindow(m_window);
    }

    // Starts from the library's default context and changes only what the bench needs. After a
    // failure halfway the destructor cleans up whatever was opened.
    bool Open()
    {
        m_window = CreateWindowA("STATIC", "packet bench", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        LOGCONTEXTA record{};
        if (m_window == nullptr || Entry<UINT WINAPI(UINT, UINT, LPVOID)>("WTInfoA")(WTI_DEFCONTEXT, 0, &record) == 0)
            return false;
        record.lcOptions |= CXO_MESSAGES;
        // This mask decides the layout of each packet, so kPacketSize and kSerialAt have to agree
        // with it.
        record.lcPktData = record.lcMoveMask = kPacketData;
        record.lcPktMode = 0;
        m_context = Entry<HCTX WINAPI(HWND, LOGCONTEXTA*, BOOL)>("WTOpenA")(m_window, &record, TRUE);
        return m_context != nullptr && Entry<BOOL WINAPI(HCTX, int)>("WTQueueSizeSet")(m_context, kQueueSize);
    }

    int Get(int count, void* packets) { return Entry<int WINAPI(HCTX, int, LPVOID)>("WTPacketsGet")(m_context, count, packets); }
    bool Packet(UINT serial, void* packet) { return Entry<BOOL WINAPI(HCTX, UINT, LPVOID)>("WTPacket")(m_context, serial, packet); }

    // The serial of the next WT_PACKET to arrive; nothing when none does within the wait.
    std::optional<UINT> NextPacketMessage()
    {
        const std::int64_t end = Now() + static_cast<std::int64_t>(TicksPerSecond() * kWaitMs / 1000);
        for (MSG message; Now() < end;) {
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WT_PACKET)
                    return static_cast<UINT>(message.wParam);
                DispatchMessageA(&message);
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitMs, QS_ALLPOSTMESSAGE);
        }
        return std::nullopt;
    }
    void DropMessages()
    {
        for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);)
            DispatchMessageA(&message);
    }

private:
    template <class Function>
    Function* Entry(const char* name)
    {
        // Nothing checks the cast, so the type a caller names has to match the export's real
        // signature.
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(m_library, name)));
    }

    HMODULE m_library;
    HWND m_window = nullptr;
    HCTX m_context = nullptr;
};

// A queue of kReadPackets read in one call, once every message of them is here, so that the
// relay thread is idle while the read is timed.
std::optional<double> MeasureRead(PenFeeder& pens, Application& app)
{
    std::vector<std::uint8_t> packets(kReadPackets * kPacketSize);
    std::vector<double> reads;
    for (int n = 0; n < kReads; ++n) {
        if (!pens.Feed(kReadPackets, kWaitMs))
            return std::nullopt;
        // Takes one message for each packet, which also leaves no stale message for the next
        // round.
        for (int arrived = 0; arrived < kReadPackets; ++arrived) {
            if (!app.NextPacketMessage())
                return std::nullopt;
        }
        const std::int64_t start = Now();
        const int read = app.Get(kReadPackets, packets.data());
        const std::int64_t end = Now();
        // A short read would make the time incomparable, so it ends the measurement.
        if (read != kReadPackets)
            return std::nullopt;
        reads.push_back(Nanoseconds(end - start));
    }
    return Percentile(reads, 0.5);
}

// One sample at a time: from the moment it goes into the service to the packet read here.
bool MeasureLatency(PenFeeder& pens, Application& app, PacketCosts& costs)
{
    std::uint8_t packet[kPacketSize];
    std::vector<double> latencies;
    for (int n = 0; n < kLatencies; ++n) {
        pens.Begin(1, 0);
        const std::optional<UINT> serial = app.NextPacketMessage();
        // The serial from the message selects the packet, so the time belongs to exactly the
        // sample just sent.
        if (!serial || !app.Packet(*serial, packet))
            return false;
        // Taken before Finish, so that waiting for the feeder's reply is not part of the latency.
        const std::int64_t read = Now();
        if (!pens.Finish(kWaitMs))
            return false;
        latencies.push_back(Nanoseconds(read - pens.LastStamp()));
    }
    costs.latencyMedianNs = Percentile(latencies, 0.5);
    costs.latency99Ns = Percentile(latencies, 0.99);
    return true;
}

// A paced run into the 1024-packet queue, read as the messages come; every serial must follow
// the one before and no packet may carry TPS_QUEUE_ERR.
bool MeasureSustained(PenFeeder& pens, Application& app, PacketCosts& costs)
{
    const std::uint32_t count = kOfferedRate * kSustainSeconds;
    std::vector<std::uint8_t> packets(kQueueSize * kPacketSize);
    app.DropMessages();
    // Empties the queue, so that the serial check begins with this run's own packets.
    while (app.Get(kQueueSize, packets.data()) > 0) {
    }
    std::uint64_t delivered = 0;
    // 0 stands for no packet seen yet, which works because the serials checked here never wrap to
    // 0.
    std::uint32_t last = 0;
    const std::int64_t start = Now();
    // 1,000,000,000 / 12,500 puts the 125,000 samples 80,000 ns apart.
    pens.Begin(count, 1000000000u / kOfferedRate);
    bool fed = false;
    std::int64_t lastRead = start;
    for (;;) {
        // Packets are fetched by polling here, but their messages still have to be removed, or the
        // thread's message queue would fill up during the run.
        app.DropMessages();
        const int read = app.Get(kQueueSize, packets.data());
        for (int i = 0; i < read; ++i) {
            const std::uint8_t* packet = packets.data() + static_cast<std::size_t>(i) * kPacketSize;
            std::uint32_t status = 0, serial = 0;
            std::memcpy(&status, packet, sizeof status);
            std::memcpy(&serial, packet + kSerialAt, sizeof serial);
            // A jump from 41 to 45 counts once here, and the three packets missing between them
            // are added from the total after the loop. Lost is thus 0 only when neither a gap, a
            // queue error nor a shortfall was seen.
            const bool follows = last == 0 || serial == (last >= kHighestSerial ? 1 : last + 1);
            costs.lost += (follows ? 0 : 1) + ((status & TPS_QUEUE_ERR) != 0 ? 1 : 0);
            last = serial;
        }
        delivered += static_cast<std::uint64_t>(std::max(read, 0));
        if (read > 0)
            lastRead = Now();
        if (fed && read <= 0 && delivered >= count)
            break;
        // A wait of 0 only asks whether the feeder is done, so reading goes on meanwhile; once it
        // is, it is not asked again.
        if (!fed && pens.Finish(0))
            fed = true;
        if (fed && read <= 0 && Nanoseconds(Now() - lastRead) > kWaitMs * 1e6)
            break;  // what is missing by now is lost
    }
    // The minimum keeps the subtraction from wrapping if more packets arrived than were sent for
    // this run.
    costs.lost += count - std::min<std::uint64_t>(delivered, count);
    // The offered rate ends at the feeder's last sample and the delivered one at the last
    // successful read, so the final idle wait lowers neither.
    costs.offeredPerSecond = count * 1e9 / Nanoseconds(pens.LastStamp() - start);
    costs.deliveredPerSecond = static_cast<double>(delivered) * 1e9 / Nanoseconds(lastRead - start);
    return true;
}

}  // namespace

std::optional<PacketCosts> MeasurePackets()
{
    std::optional<PenFeeder> pens = PenFeeder::Start();
    if (!pens)
        return std::nullopt;
    const HMODULE library = LoadLibraryW(L"Qor_Tablet.dll");
    if (library == nullptr)
        return std::nullopt;
    std::optional<PacketCosts> result;
    {
        // The inner block destroys the application, which still calls into the library, before
        // FreeLibrary.
        Application app(library);
        PacketCosts costs;
        if (app.Open()) {
            const std::optional<double> read = MeasureRead(*pens, app);
            if (read && MeasureLatency(*pens, app, costs) && MeasureSustained(*pens, app, costs)) {
                costs.readNs = *read;
                result = costs;
            }
        }
    }
    FreeLibrary(library);
    return result;
}

}  // namespace qor::bench
