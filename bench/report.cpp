#include "bench/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace qor::bench {
namespace {

// How a unit of the JSON keys reads in the table.
std::string Shown(const std::string& unit)
{
    if (unit == "per_s")
        return "/s";
    if (unit == "pct")
        return "%";
    if (unit == "count")
        return "";
    return unit;
}

std::string Number(double value)
{
    char text[32];
    // From 1000 up the decimals are dropped: 1234.56 reads "1235", while 12.3 reads "12.30".
    std::snprintf(text, sizeof text, std::fabs(value) >= 1000 ? "%.0f" : "%.2f", value);
    return text;
}

std::string TargetText(const Target& target, const std::string& unit)
{
    const char* relation = target.kind == Target::Kind::AtMost ? "<= " : target.kind == Target::Kind::Below ? "< " : ">= ";
    // A limit in round trips shows "rt" whatever the row's own unit, so a limit of 2 reads "<=
    // 2.00 rt". A count has no unit text and gets no trailing space.
    const std::string shown = target.inRoundTrips ? " rt" : Shown(unit).empty() ? "" : " " + Shown(unit);
    return relation + Number(target.limit) + shown;
}

double Rounded(double value) { return std::round(value * 1000) / 1000; }

}  // namespace

bool Target::Met(double value) const
{
    switch (kind) {
    case Kind::AtMost:
        return value <= limit;
    case Kind::Below:
        return value < limit;
    case Kind::AtLeast:
        return value >= limit;
    }
    // Reached only for a kind outside the enumeration; such a target counts as missed.
    return false;
}

void Report::Time(const std::string& name, const std::string& label, double nanoseconds, std::optional<Target> target,
                  std::optional<double> roundTrips)
{
    m_rows.push_back({name, label, "us", nanoseconds / 1000, nanoseconds, roundTrips, target, {}});
}

void Report::Milliseconds(const std::string& name, const std::string& label, double nanoseconds,
                          std::optional<Target> target)
{
    m_rows.push_back({name, label, "ms", nanoseconds / 1e6, nanoseconds, std::nullopt, target, {}});
}

void Report::Value(const std::string& name, const std::string& label, double value, const std::string& unit,
                   std::optional<Target> target)
{
    // No nanoseconds are stored, so the row gets no round trips and its target has to be in the
    // row's own unit to be met.
    m_rows.push_back({name, label, unit, value, std::nullopt, std::nullopt, target, {}});
}

void Report::NotMeasured(const std::string& name, const std::string& label, const std::string& unit,
                         const std::string& why, std::optional<Target> target, bool setupFailed)
{
    m_rows.push_back({name, label, unit, std::nullopt, std::nullopt, std::nullopt, target, why, setupFailed});
}

double Report::RoundTripNs() const
{
    // 0 stands for no yardstick; RoundTrips checks for it before it divides.
    if (m_roundTripsNs.empty())
        return 0;
    std::vector<double> sorted = m_roundTripsNs;
    std::sort(sorted.begin(), sorted.end());
    // For an even count this is the upper middle value: of 1, 2, 3 and 4 it gives 3.
    return sorted[sorted.size() / 2];
}

std::optional<double> Report::RoundTrips(const Row& row) const
{
    // A figure supplied with the row wins over a derived one. Without it, 15000 ns against a
    // median round trip of 5000 ns gives 3. A row with no time, or a report with no round trips,
    // yields nothing.
    if (row.roundTrips || !row.nanoseconds || RoundTripNs() <= 0)
        return row.roundTrips;
    return *row.nanoseconds / RoundTripNs();
}

bool Report::Within(const Row& row) const
{
    // A row without a target or a value cannot miss, so a figure that was not measured affects the
    // exit code only through setupFailed.
    if (!row.target || !row.value)
        return true;
    // A target in round trips fails when they cannot be worked out. Any other limit is compared in
    // the shown unit, microseconds for a row added by Time.
    const std::optional<double> compared = row.target->inRoundTrips ? RoundTrips(row) : row.value;
    return compared && row.target->Met(*compared);
}

void Report::Print() const
{
    std::printf("%-62s %14s %12s %14s\n", "figure", "value", "round trips", "target");
    std::printf("%-62s %11s us %12s\n", "bare round trip (300 bytes, two auto-reset events), median",
                Number(RoundTripNs() / 1000).c_str(), "1.00");
    for (const Row& row : m_rows) {
        const std::string value = row.value ? Number(*row.value) + " " + Shown(row.unit) : "not measured";
        const std::optional<double> trips = RoundTrips(row);
        const std::string target = row.target ? TargetText(*row.target, row.unit) : "";
        const char* verdict = !row.target || !row.value ? "" : Within(row) ? "  ok" : "  TOO SLOW";
        char tripsText[32] = "";
        if (trips)
            std::snprintf(tripsText, sizeof tripsText, "%.3f", *trips);
        std::printf("%-62s %14s %12s %14s%s\n", row.label.c_str(), value.c_str(), tripsText, target.c_str(), verdict);
        if (!row.note.empty())
            std::printf("    %s\n", row.note.c_str());
    }

    nlohmann::ordered_json figures;
    figures["round_trip_us"] = Rounded(RoundTripNs() / 1000);
    for (const Row& row : m_rows) {
        const std::string key = row.name + "_" + row.unit;
        if (!row.value) {
            figures[key] = "not measured";
            continue;
        }
        figures[key] = Rounded(*row.value);
        if (const std::optional<double> trips = RoundTrips(row))
            figures[row.name + "_rt"] = Rounded(*trips);
    }
    figures["exit_code"] = ExitCode();
    // The 64-bit run's line has a name of its own beside the 32-bit run's.
    std::printf("\n%s: %s\n", sizeof(void*) == 8 ? "bench-json-x64" : "bench-json", figures.dump().c_str());
}

int Report::ExitCode() const
{
    int code = kWithinTarget;
    for (const Row& row : m_rows) {
        // A failed setup outranks a missed target wherever it stands, so a slow row only sets the
        // code and the search goes on.
        if (row.setupFailed)
            return kSetupFailed;
        if (!Within(row))
            code = kTooSlow;
    }
    return code;
}

}  // namespace qor::bench
