#pragma once

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "support/default_flags.h"
#include "support/machine_load.h"
#include "support/ratio_reporter.h"

// A ratio benchmark's main: runs the benchmarks with the usual repetitions,
// then prints the median time of `ours` over that of `theirs` under
// `label`. No threshold: the figures depend on the machine, whose load is
// printed before and after. Non-zero when a run failed.
inline int runAndPrintRatio(int argc, char** argv, const std::string& ours,
                            const std::string& theirs, const std::string& label) {
    initializeWithDefaults(
        argc, argv,
        {"--benchmark_repetitions=10", "--benchmark_min_time=0.05",
         "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true"});
    RatioReporter reporter;
    printMachineLoad("before");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto ratio = reporter.medianRatio(ours, theirs)) {
        std::printf("%s: %.2f\n", label.c_str(), *ratio);
    }
    printMachineLoad("after");
    benchmark::Shutdown();
    return reporter.failedRuns == 0 ? 0 : 1;
}
