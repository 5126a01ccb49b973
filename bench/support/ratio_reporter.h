#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// The console reporter that also keeps each run's real time per iteration by
// benchmark name, so a benchmark can print after the runs how its own path
// compares with the bare work. Runs that failed are not kept, only counted.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                ++failedRuns;
            } else {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time of `ours` over time of `bare`; none when either did not run or the
    // bare time is zero.
    [[nodiscard]] std::optional<double> ratio(const std::string& ours,
                                              const std::string& bare) const {
        const auto a = times.find(ours);
        const auto b = times.find(bare);
        if (a == times.end() || b == times.end() || b->second <= 0) {
            return std::nullopt;
        }
        return a->second / b->second;
    }

    // The same for runs that may have been repeated: the ratio of the
    // medians, else of the single runs.
    [[nodiscard]] std::optional<double> medianRatio(const std::string& ours,
                                                    const std::string& bare) const {
        if (const auto medians = ratio(ours + "_median", bare + "_median")) {
            return medians;
        }
        return ratio(ours, bare);
    }

    std::map<std::string, double> times;
    // Runs that reported an error: a benchmark exits with a failure then.
    int failedRuns = 0;
};
