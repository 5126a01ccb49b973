// Cost of loading a large compressed pack through BinaryData (open, read,
// inflate, then the pack digest) against the bare work it cannot avoid: the
// same file read, one zlib uncompress and one SHA-256 of the same bytes.
// Prints the ratio of the two after the runs.
//
// Usage: core_bench [--payload_mb=N] [benchmark flags]; the pack holds 50 MB
// by default (a quick smoke run passes a small one).

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/binary_data.h"
#include "core/byte_array.h"
#include "support/bare_pack_load.h"
#include "support/ratio_reporter.h"

namespace {

// Bytes of the pack's payload; set once in main.
uint64_t payloadBytes = 50ULL * 1024 * 1024;

// A payload that compresses about as well as real pack content: runs of
// words from a small vocabulary mixed with noise.
std::vector<uint8_t> makePayload() {
    std::mt19937 random(12345);
    const char* words[] = {"vertex ", "normal ", "bone ", "weight ",
                           "frame ",  "texel ",  "tile ", "spell "};
    std::vector<uint8_t> out;
    out.reserve(payloadBytes);
    while (out.size() < payloadBytes) {
        if (random() % 4 == 0) {
            out.push_back(static_cast<uint8_t>(random()));
        } else {
            for (const char* w = words[random() % 8]; *w != '\0' && out.size() < payloadBytes;
                 ++w) {
                out.push_back(static_cast<uint8_t>(*w));
            }
        }
    }
    return out;
}

struct PackFile {
    std::filesystem::path folder;
    std::string path;

    PackFile() {
        folder = std::filesystem::temp_directory_path() / ("eqbench." + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / "large.zla").string();
        const std::vector<uint8_t> payload = makePayload();
        const BinaryData pack(3, payload.size(), payload.data());
        if (!pack.save(path, true)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
        }
    }
    ~PackFile() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

PackFile* pack = nullptr;

void binaryDataLoad(benchmark::State& state) {
    for (auto _ : state) {
        BinaryData data;
        const bool ok = data.load(pack->path);
        ByteArray digest = sha256Binary(data);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(digest.data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payloadBytes));
}

void bareUncompressAndHash(benchmark::State& state) {
    for (auto _ : state) {
        ByteArray digest;
        const bool ok = bareReadUncompressAndHash(pack->path, &digest);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(digest.data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payloadBytes));
}

BENCHMARK(binaryDataLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bareUncompressAndHash)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string sizeFlag = "--payload_mb=";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind(sizeFlag, 0) == 0) {
            const unsigned long megabytes = std::strtoul(argv[i] + sizeFlag.size(), nullptr, 10);
            payloadBytes = std::max(1UL, megabytes) * 1024 * 1024;
        }
    }
    PackFile file;
    pack = &file;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const auto ratio =
            reporter.ratio("binaryDataLoad/real_time", "bareUncompressAndHash/real_time")) {
        std::printf("BinaryData load / bare uncompress + SHA-256: %.3f\n", *ratio);
    }
    benchmark::Shutdown();
    return 0;
}
