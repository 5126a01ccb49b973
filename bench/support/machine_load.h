#pragma once

#include <cstdio>
#include <cstdlib>
#include <thread>

// Prints the machine's one-minute load average and core count. The ratios
// set work the client spreads over a second thread (its receive thread, a
// background cache write) against single-threaded bare work, so they are
// comparable only between runs on equally quiet machines: each benchmark
// prints this before and after its runs, beside its figures.
inline void printMachineLoad(const char* when) {
    double load = 0;
    if (getloadavg(&load, 1) == 1) {
        std::printf("machine load %s: %.2f on %u cores\n", when, load,
                    std::thread::hardware_concurrency());
        std::fflush(stdout);
    }
}
