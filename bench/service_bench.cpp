// service_bench: what the tablet service and the real library cost, each figure against a bare
// cross-process round trip measured in the same run, in one report and one JSON line. Answering
// one request has to cost a small fraction of a round trip, so that benchmarks of the library
// measure the library and not the service behind it; the library's calls should cost little
// more than the round trips they make.
//
//   service_bench.exe                 measures and reports; exit code 0 within the targets, 1
//                                     when the service or the library is too slow, 2 when a
//                                     measurement could not be set up
//   service_bench.exe --echo PID      the partner of the round trip (started by the benchmark)
//   service_bench.exe --serve PID     the partner that hosts the service
//   service_bench.exe --pens PID      the partner that hosts the service and feeds it pen samples
//   service_bench.exe --first-call PID  a fresh process that times its first call
//   service_bench.exe --storm PID     the partner that hosts the service and storms it with notifications
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "bench/channel_cost.h"
#include "bench/contention.h"
#include "bench/first_call.h"
#include "bench/library_cost.h"
#include "bench/measure.h"
#include "bench/model_cost.h"
#include "bench/packet_cost.h"
#include "bench/pen_partner.h"
#include "bench/pen_steps.h"
#include "bench/post_hop.h"
#include "bench/report.h"
#include "bench/round_trip.h"
#include "bench/trace_cost.h"

namespace {

using namespace qor::bench;
using Kind = Target::Kind;

constexpr Target kServiceStepTarget{Kind::Below, 0.10, true};
constexpr Target kLibraryTarget{Kind::AtMost, 1.05, true};
constexpr Target kLatencyTarget{Kind::AtMost, 2.5, true};  // the median
constexpr Target kSustainedTarget{Kind::AtLeast, 10000};  // packets per second
constexpr Target kNoneLost{Kind::AtMost, 0};
constexpr Target kFirstCallTarget{Kind::AtMost, 5, true};
constexpr Target kFirstCallExchanges{Kind::AtMost, 5};
constexpr Target kTraceOffTarget{Kind::AtMost, 1};            // per cent over the build without
constexpr Target kContentionTarget{Kind::Below, 50};          // milliseconds

const char* const kServiceRunning = "skipped: another tablet service holds the named objects of this session";

// One request over the channel per typical request, and the service's own step for each.
void ReportRequests(Report& report)
{
    const std::optional<std::vector<InProcessCost>> inProcess = MeasureInProcess();
    const ChannelCosts channel = inProcess ? MeasureOverChannel() : ChannelCosts{};
    if (!inProcess) {
        report.NotMeasured("service_step", "tablet-sim's step, slowest typical request", "us",
                           "the model did not answer a typical request", kServiceStepTarget, true);
        return;
    }
    double slowestNs = 0;
    for (std::size_t n = 0; n < inProcess->size(); ++n) {
        const InProcessCost& cost = (*inProcess)[n];
        const std::string name = std::string("request_") + cost.key;
        const std::string label = std::string("one request over the channel: ") + cost.what;
        if (channel.run == ChannelRun::Measured)
            report.Time(name, label, channel.nanoseconds[n]);
        else
            report.NotMeasured(name, label, "us",
                               channel.run == ChannelRun::ServiceRunning ? kServiceRunning
                                                                         : "requests to the service partner failed",
                               std::nullopt, channel.run == ChannelRun::Failed);
        slowestNs = std::max(slowestNs, cost.stepNs);
    }
    report.Time("service_step", "tablet-sim's step, slowest typical request", slowestNs, kServiceStepTarget);
}

void ReportLibrary(Report& report)
{
    const LibraryCost library = MeasureLibraryInfo();
    const char* const item = "WTInfoA of a 2-byte item (IFC_SPECVERSION)";
    const char* const device = "WTInfoA of a whole device record (WTI_DEVICES)";
    if (library.run != ChannelRun::Measured) {
        const bool failed = library.run == ChannelRun::Failed;
        const char* why = failed ? "WTInfoA through Qor_Tablet.dll failed" : kServiceRunning;
        report.NotMeasured("wtinfo_item", item, "us", why, kLibraryTarget, failed);
        report.NotMeasured("wtinfo_device", device, "us", why, std::nullopt, failed);
        return;
    }
    // Each against the round trip of its own alternate batches.
    report.RoundTrip(library.item.secondNs);
    report.RoundTrip(library.device.secondNs);
    report.Time("wtinfo_item", item, library.item.firstNs, kLibraryTarget, library.item.ratio);
    report.Time("wtinfo_device", device, library.device.firstNs, std::nullopt, library.device.ratio);
}

// tablet-sim's own steps for pen input, in this process.
void ReportPacketSteps(Report& report)
{
    const char* const step = "tablet-sim's step for that queue read";
    const char* const sample = "tablet-sim's step for a pen sample (packet, WT_PACKET)";
    if (const std::optional<double> sampleNs = MeasurePenStep())
        report.Time("pen_sample_step", sample, *sampleNs);
    else
        report.NotMeasured("pen_sample_step", sample, "us", "the model's context could not be set up", std::nullopt,
                           true);
    const std::optional<double> stepNs = MeasureQueueStep();
    if (stepNs)
        report.Time("packets_get_128_step", step, *stepNs);
    else
        report.NotMeasured("packets_get_128_step", step, "us", "the model's context could not be set up",
                           std::nullopt, true);
}

void ReportPackets(Report& report)
{
    const char* const read = "WTPacketsGet of 128 queued packets";
    const char* const median = "pen sample -> WT_PACKET -> WTPacket, median";
    const char* const high = "pen sample -> WT_PACKET -> WTPacket, 99th percentile";
    const char* const sustained = "sustained into a 1024-packet queue over 10 s";
    const char* const lost = "packets lost in that run";
    const std::optional<PacketCosts> packets = MeasurePackets();
    if (!packets) {
        const char* const why = "pen input through the library could not be set up";
        report.NotMeasured("packets_get_128", read, "us", why, std::nullopt, true);
        report.NotMeasured("pen_latency_median", median, "us", why, kLatencyTarget, true);
        report.NotMeasured("pen_latency_p99", high, "us", why, std::nullopt, true);
        report.NotMeasured("sustained", sustained, "per_s", why, kSustainedTarget, true);
        report.NotMeasured("sustained_lost", lost, "count", why, kNoneLost, true);
        return;
    }
    report.Time("packets_get_128", read, packets->readNs);
    report.Time("pen_latency_median", median, packets->latencyMedianNs, kLatencyTarget);
    // The path's floor: the service-request signal (half a round trip), the Listen exchange, this
    // hop and the application's WTPacket exchange.
    const char* const hop = "  of which no path avoids: a message posted to another thread";
    if (const std::optional<double> hopNs = MeasurePostHop())
        report.Time("post_hop", hop, *hopNs);
    else
        report.NotMeasured("post_hop", hop, "us", "the window or the posting thread could not be made", std::nullopt,
                           true);
    report.Time("pen_latency_p99", high, packets->latency99Ns);
    report.Value("sustained", sustained, packets->deliveredPerSecond, "per_s", kSustainedTarget);
    report.Value("sustained_lost", lost, static_cast<double>(packets->lost), "count", kNoneLost);
}

void ReportFirstCall(Report& report)
{
    const char* const first = "first call of a fresh process (WTInfoA)";
    const char* const later = "the call after it";
    const char* const exchanges = "exchanges of the first call (connect + requests)";
    const FirstCallCost cost = MeasureFirstCall();
    if (cost.run != ChannelRun::Measured) {
        const bool failed = cost.run == ChannelRun::Failed;
        const char* why = failed ? "a fresh process's first call failed" : kServiceRunning;
        report.NotMeasured("first_call", first, "us", why, kFirstCallTarget, failed);
        report.NotMeasured("first_call_later", later, "us", why, std::nullopt, failed);
        report.NotMeasured("first_call_exchanges", exchanges, "count", why, kFirstCallExchanges, failed);
        return;
    }
    report.Time("first_call", first, cost.firstNs, kFirstCallTarget);
    report.Time("first_call_later", later, cost.laterNs);
    report.Value("first_call_exchanges", exchanges, 1.0 + cost.requests, "count", kFirstCallExchanges);
}

// Filled by the 16-thread measurement once it is part of the benchmark.
void ReportContention(Report& report)
{
    const char* const label = "slowest call under 16 threads";
    if (const std::optional<double> slowestMs = MeasureSlowestCallMs())
        report.Milliseconds("slowest_call_16_threads", label, *slowestMs * 1e6, kContentionTarget);
    else
        report.NotMeasured("slowest_call_16_threads", label, "ms",
                           "16 threads calling at once could not be set up or got a wrong answer", kContentionTarget,
                           true);
}

void ReportTraceCost(Report& report)
{
    const char* const label = "trace call sites while tracing is off";
    const TraceCost cost = MeasureTraceCost();
    if (!cost.calls) {
        report.NotMeasured("trace_off_cost", label, "pct",
                           cost.untracedMissing
                               ? "untraced\\Qor_Tablet.dll is missing beside this program (script/bench builds it)"
                               : "a call through one of the two builds failed",
                           kTraceOffTarget, true);
        return;
    }
    report.Value("trace_off_traced", "  WTPacketsGet(NULL) through Qor_Tablet.dll", cost.calls->firstNs, "ns");
    report.Value("trace_off_untraced", "  the same through the build without trace call sites", cost.calls->secondNs,
                 "ns");
    report.Value("trace_off_cost", label, (cost.calls->ratio - 1) * 100, "pct", kTraceOffTarget);
}

// Another bare round trip for the run's median; false when the echo partner failed.
bool SampleRoundTrip(Report& report)
{
    const std::optional<double> roundTripNs = MeasureRoundTrip();
    if (roundTripNs)
        report.RoundTrip(*roundTripNs);
    return roundTripNs.has_value();
}

// The service is a 32-bit program: the 64-bit run measures what goes through the 64-bit library,
// against the 32-bit service, and leaves the service's own steps to the 32-bit run.
constexpr bool kServiceFigures = sizeof(void*) == 4;

int RunBenchmark()
{
    std::printf(kServiceFigures
                    ? "tablet service and library speed against a bare cross-process round trip measured in this run\n\n"
                    : "\nthe 64-bit library (x64\\Qor_Tablet.dll) against the 32-bit service, the same way\n\n");
    Report report;
    bool roundTrips = SampleRoundTrip(report);
    if (kServiceFigures)
        ReportRequests(report);
    ReportLibrary(report);
    roundTrips = roundTrips && SampleRoundTrip(report);
    if (kServiceFigures)
        ReportPacketSteps(report);
    ReportPackets(report);
    roundTrips = roundTrips && SampleRoundTrip(report);
    ReportFirstCall(report);
    ReportContention(report);
    ReportTraceCost(report);
    roundTrips = roundTrips && SampleRoundTrip(report);
    if (!roundTrips) {
        std::fprintf(stderr, "service_bench: the round-trip partner could not be set up\n");
        return kSetupFailed;
    }
    report.Print();
    return report.ExitCode();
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
        if (const std::optional<std::uint32_t> parent = PartnerOf(argc, argv, kFirstCallRole))
            return RunFirstCall(*parent);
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
