#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// The console reporter that also keeps each run's real and CPU time per
// iteration by benchmark name, so a benchmark can print after the runs how
// its own path compares with the bare work. Runs that failed are not kept,
// only counted.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Real, Cpu };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                ++failedRuns;
            } else {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
                cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time of `ours` over time of `bare`; none when either did not run or the
    // bare time is zero.
    [[nodiscard]] std::optional<double> ratio(const std::string& ours, const std::string& bare,
                                              Clock clock = Clock::Real) const {
        const std::map<std::string, double>& kept = clock == Clock::Real ? times : cpuTimes;
        const auto a = kept.find(ours);
        const auto b = kept.find(bare);
        if (a == kept.end() || b == kept.end() || b->second <= 0) {
            return std::nullopt;
        }
        return a->second / b->second;
    }

    // The same for runs that may have been repeated: the ratio of the
    // medians, else of the single runs.
    [[nodiscard]] std::optional<double> medianRatio(const std::string& ours,
                                                    const std::string& bare,
                                                    Clock clock = Clock::Real) const {
        if (const auto medians = ratio(ours + "_median", bare + "_median", clock)) {
            return medians;
        }
        return ratio(ours, bare, clock);
    }

    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes;
    // Runs that reported an error: a benchmark exits with a failure then.
    int failedRuns = 0;
};
