#pragma once

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Initialises the benchmark library with a benchmark's own default flags
// (such as its repetitions) placed before the command line's, which come
// later and so win: a quick smoke run passes fewer.
inline void initializeWithDefaults(int argc, char** argv, std::vector<std::string> defaults) {
    std::vector<char*> args = {argv[0]};
    for (std::string& flag : defaults) {
        args.push_back(flag.data());
    }
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
}
