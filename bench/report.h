// The one report of a run: every figure on its own row beside the bare round trip measured in the
// same run, with its target where it has one, then the same figures as one JSON line for
// tracking ("bench-json: {...}", "bench-json-x64: {...}" from the 64-bit run). The exit code
// follows from the rows.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qor::bench {

inline constexpr int kWithinTarget = 0;
inline constexpr int kTooSlow = 1;
inline constexpr int kSetupFailed = 2;

// What a figure is held to: at most (or below, or at least) `limit`, in the figure's own unit or
// in round trips.
struct Target {
    enum class Kind { AtMost, Below, AtLeast };
    Kind kind = Kind::AtMost;
    double limit = 0;
    bool inRoundTrips = false;

    bool Met(double value) const;
};

class Report {
public:
    // The run's round trip: the median of the bare round trips measured over the run, so that
    // one taken while the machine was busier weighs less.
    void RoundTrip(double nanoseconds) { m_roundTripsNs.push_back(nanoseconds); }

    // A time, shown in microseconds with its share of the round trip; JSON `<name>_us` and
    // `<name>_rt`. `roundTrips`: the share as measured against round trips timed in batches
    // alternating with the figure's own, instead of the run's round trip.
    void Time(const std::string& name, const std::string& label, double nanoseconds,
              std::optional<Target> target = std::nullopt, std::optional<double> roundTrips = std::nullopt);
    // Milliseconds, as Time; JSON `<name>_ms` and `<name>_rt`.
    void Milliseconds(const std::string& name, const std::string& label, double nanoseconds,
                      std::optional<Target> target = std::nullopt);
    // A figure of its own unit, no round trip to compare with: packets per second, a count, a
    // percentage. JSON `<name>_<unit>`.
    void Value(const std::string& name, const std::string& label, double value, const std::string& unit,
               std::optional<Target> target = std::nullopt);
    // A figure this run could not measure, and why; JSON `<name>_<unit>` is "not measured".
    // `setupFailed`: the run's exit code becomes kSetupFailed.
    void NotMeasured(const std::string& name, const std::string& label, const std::string& unit,
                     const std::string& why, std::optional<Target> target = std::nullopt,
                     bool setupFailed = false);
    void Print() const;
    int ExitCode() const;

private:
    struct Row {
        std::string name;
        std::string label;
        std::string unit;                  // as the JSON key ends: "us", "ms", "per_s", ...
        std::optional<double> value;       // nothing: not measured
        std::optional<double> nanoseconds;  // a time, compared with the run's round trip
        std::optional<double> roundTrips;   // the figure over a round trip of its own batches
        std::optional<Target> target;
        std::string note;
        bool setupFailed = false;
    };
    double RoundTripNs() const;
    std::optional<double> RoundTrips(const Row& row) const;
    bool Within(const Row& row) const;

    std::vector<double> m_roundTripsNs;
    std::vector<Row> m_rows;
};

}  // namespace qor::bench
