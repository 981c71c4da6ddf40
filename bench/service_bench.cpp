// service_bench: how much of a request's time the tablet service itself takes, and what a WTInfoA
// of a 2-byte item costs through the real library. Answering one request has to cost a small
// fraction of a cross-process round trip, so that benchmarks of the library measure the library
// and not the service behind it; the library's call should cost little more than the round trip.
//
//   service_bench.exe             measures and reports; exit code 0 within the targets, 1 when
//                                 the service or the library is too slow, 2 when a measurement
//                                 could not be set up
//   service_bench.exe --echo PID  the partner of the round trip (started by the benchmark)
//   service_bench.exe --serve PID the partner that hosts the service (started by the benchmark)
//   service_bench.exe --pens PID  the partner that hosts the service and feeds it pen samples
//   service_bench.exe --storm PID the partner that hosts the service and storms it with notifications
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "bench/channel_cost.h"
#include "bench/contention.h"
#include "bench/library_cost.h"
#include "bench/measure.h"
#include "bench/model_cost.h"
#include "bench/packet_cost.h"
#include "bench/pen_partner.h"
#include "bench/round_trip.h"

namespace {

using namespace qor::bench;

constexpr int kWithinTarget = 0;
constexpr int kTooSlow = 1;
constexpr int kSetupFailed = 2;

constexpr double kTargetShare = 0.10;         // of a bare round trip
constexpr double kLibraryTargetRatio = 1.05;  // of a bare round trip
constexpr double kLatencyTargetRatio = 2.5;   // median, of a bare round trip
constexpr double kSustainedTarget = 10000;    // packets per second, none lost

double Microseconds(double nanoseconds) { return nanoseconds / 1000.0; }

void PrintRequestTable(const std::vector<InProcessCost>& inProcess, const ChannelCosts& channel)
{
    std::printf("\n%-20s %12s %14s %18s\n", "request (Get)", "model", "service step", "over the channel");
    for (std::size_t n = 0; n < inProcess.size(); ++n) {
        const InProcessCost& cost = inProcess[n];
        std::printf("%-20s %9.2f us %11.2f us", cost.what, Microseconds(cost.modelNs), Microseconds(cost.stepNs));
        if (channel.run == ChannelRun::Measured)
            std::printf(" %15.2f us", Microseconds(channel.nanoseconds[n]));
        std::printf("\n");
    }
    if (channel.run == ChannelRun::ServiceRunning)
        std::printf("over the channel: skipped, another tablet service holds the named objects of this session\n");
}

// The service's share of a round trip: its slowest step over the typical requests.
int Verdict(const std::vector<InProcessCost>& inProcess, double roundTripNs)
{
    double slowestNs = 0;
    for (const InProcessCost& cost : inProcess)
        slowestNs = std::max(slowestNs, cost.stepNs);
    const double share = slowestNs / roundTripNs;
    const bool within = share < kTargetShare;
    std::printf("\nslowest service step / round trip: %.1f %% (target below %.0f %%): %s\n", share * 100,
                kTargetShare * 100, within ? "ok" : "TOO SLOW");
    return within ? kWithinTarget : kTooSlow;
}

// The library's WTInfoA beside the round trip it cannot go below, timed in alternate batches.
int LibraryVerdict(const LibraryCost& library)
{
    if (library.run == ChannelRun::ServiceRunning) {
        std::printf("\nWTInfoA through the library: skipped, another tablet service holds the named objects of this session\n");
        return kWithinTarget;
    }
    const bool within = library.ratio <= kLibraryTargetRatio;
    std::printf("\nWTInfoA of a 2-byte item (IFC_SPECVERSION) through Qor_Tablet.dll: %.2f us, bare round trip %.2f us\n",
                Microseconds(library.nanoseconds), Microseconds(library.roundTripNs));
    std::printf("WTInfoA / round trip: %.2f (target at most %.2f): %s\n", library.ratio, kLibraryTargetRatio,
                within ? "ok" : "TOO SLOW");
    return within ? kWithinTarget : kTooSlow;
}

// Pen input through the library into this process, beside the round trip.
int PacketVerdict(const std::optional<PacketCosts>& packets, double roundTripNs)
{
    if (!packets) {
        std::printf("\npen input through the library: could not be set up\n");
        return kSetupFailed;
    }
    std::printf("\nWTPacketsGet of %d queued packets through Qor_Tablet.dll: %.2f us (%.2f round trips)\n", kReadPackets,
                Microseconds(packets->readNs), packets->readNs / roundTripNs);
    const double latency = packets->latencyMedianNs / roundTripNs;
    const bool quick = latency <= kLatencyTargetRatio;
    std::printf("pen sample into the service -> WT_PACKET -> WTPacket: median %.2f us, 99th percentile %.2f us\n",
                Microseconds(packets->latencyMedianNs), Microseconds(packets->latency99Ns));
    std::printf("median / round trip: %.2f (target at most %.2f): %s\n", latency, kLatencyTargetRatio,
                quick ? "ok" : "TOO SLOW");
    const bool sustained = packets->deliveredPerSecond >= kSustainedTarget && packets->lost == 0;
    std::printf("sustained into a 1024-packet queue over 10 s: %.0f packets/s read of %.0f/s offered, %llu lost "
                "(target at least %.0f/s, none lost): %s\n",
                packets->deliveredPerSecond, packets->offeredPerSecond, packets->lost, kSustainedTarget,
                sustained ? "ok" : "TOO SLOW");
    return quick && sustained ? kWithinTarget : kTooSlow;
}

int RunBenchmark()
{
    std::printf("tablet service speed against a bare cross-process round trip (each the median of %u batches)\n\n",
                static_cast<unsigned>(kBatches));
    const std::optional<double> roundTripNs = MeasureRoundTrip();
    if (!roundTripNs) {
        std::fprintf(stderr, "service_bench: the round-trip partner could not be set up\n");
        return kSetupFailed;
    }
    std::printf("bare round trip (300 bytes, two auto-reset events): %.2f us\n", Microseconds(*roundTripNs));

    const std::optional<std::vector<InProcessCost>> inProcess = MeasureInProcess();
    if (!inProcess) {
        std::fprintf(stderr, "service_bench: the model did not answer a typical request\n");
        return kSetupFailed;
    }
    const ChannelCosts channel = MeasureOverChannel();
    PrintRequestTable(*inProcess, channel);
    if (channel.run == ChannelRun::Failed) {
        std::fprintf(stderr, "service_bench: requests over the channel to the service partner failed\n");
        return kSetupFailed;
    }
    const LibraryCost library = MeasureLibraryInfo();
    if (library.run == ChannelRun::Failed) {
        std::fprintf(stderr, "service_bench: WTInfoA through Qor_Tablet.dll failed\n");
        return kSetupFailed;
    }
    const int service = Verdict(*inProcess, *roundTripNs);
    const int libraryVerdict = LibraryVerdict(library);
    const int packetVerdict = PacketVerdict(MeasurePackets(), *roundTripNs);
    const int contention = ReportContention();
    return std::max({service, libraryVerdict, packetVerdict, contention});
}

// The process id after a partner's role, or nothing when the command line names no partner.
std::optional<std::uint32_t> PartnerOf(int argc, char** argv, const char* role)
{
    if (argc != 3 || std::strcmp(argv[1], role) != 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        if (const std::optional<std::uint32_t> parent = PartnerOf(argc, argv, kEchoRole))
            return RunEchoPartner(*parent);
        if (const std::optional<std::uint32_t> parent = PartnerOf(argc, argv, kServeRole))
            return RunServicePartner(*parent);
        if (const std::optional<std::uint32_t> parent = PartnerOf(argc, argv, kPensRole))
            return RunPenPartner(*parent);
        if (const std::optional<std::uint32_t> parent = PartnerOf(argc, argv, kStormRole))
            return RunStormPartner(*parent);
        if (argc != 1) {
            std::fprintf(stderr, "usage: service_bench.exe\n");
            return kSetupFailed;
        }
        return RunBenchmark();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "service_bench: %s\n", error.what());
        return kSetupFailed;
    }
}
