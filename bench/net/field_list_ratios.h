#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "support/ratio_reporter.h"

// Runs the registered benchmarks, then prints for each name the time of
// "fieldList<name>" over that of "handWritten<name>".
inline int runFieldListRatios(int argc, char** argv, std::initializer_list<const char*> names) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : names) {
        const std::string ours = std::string("fieldList") + name;
        const std::string bare = std::string("handWritten") + name;
        if (const auto ratio = reporter.ratio(ours, bare)) {
            std::printf("%s / %s: %.2f\n", ours.c_str(), bare.c_str(), *ratio);
        }
    }
    benchmark::Shutdown();
    return 0;
}
