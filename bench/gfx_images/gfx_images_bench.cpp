// Cost of loading the generated image pack "pack9.zla" the way the client
// does (read, inflate, SHA-256, decode all 509 records into the image store
// and, on a first start, write the uncompressed cache) against the bare work
// it cannot avoid: one read, one zlib uncompress and one SHA-256 of the same
// file. A second run reads the current cache instead of the content pack.
// Prints the ratios after the runs.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/byte_array.h"
#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "gfx/image_pack.h"
#include "support/ratio_reporter.h"

namespace {

const std::string kPackPath = std::string(EQ_BENCH_CONTENT_DIR) + "pack9.zla";

std::string cachePath() {
    return appDataPath() + ".pack9.zla";
}

void checkLoaded(benchmark::State& state) {
    if (!imageLoadError.empty()) {
        state.SkipWithError(imageLoadError.get().c_str());
    }
}

void firstStartLoad(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        removePath(cachePath());
        state.ResumeTiming();
        loadImagePack();
        benchmark::DoNotOptimize(imagePackDigest.data);
    }
    checkLoaded(state);
}

void cachedStartLoad(benchmark::State& state) {
    loadImagePack();  // makes the cache current
    for (auto _ : state) {
        loadImagePack();
        benchmark::DoNotOptimize(imagePackDigest.data);
    }
    checkLoaded(state);
}

void bareUncompressAndHash(benchmark::State& state) {
    for (auto _ : state) {
        std::FILE* file = std::fopen(kPackPath.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("cannot open pack9.zla");
            break;
        }
        std::fseek(file, 0, SEEK_END);
        const long length = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        std::vector<uint8_t> raw(static_cast<size_t>(length));
        const size_t got = std::fread(raw.data(), 1, raw.size(), file);
        std::fclose(file);
        uint64_t payload = 0;
        for (int i = 8; i < 16; ++i) {
            payload = payload << 8 | raw[static_cast<size_t>(i)];
        }
        std::vector<uint8_t> whole(16 + payload);
        std::copy(raw.begin(), raw.begin() + 16, whole.begin());
        uLongf inflated = static_cast<uLongf>(payload);
        const int err =
            uncompress(whole.data() + 16, &inflated, raw.data() + 16, static_cast<uLong>(got - 16));
        ByteArray digest = sha256Bytes(whole.data(), whole.size());
        benchmark::DoNotOptimize(err);
        benchmark::DoNotOptimize(digest.data);
    }
}

BENCHMARK(firstStartLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(cachedStartLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bareUncompressAndHash)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A private application-data folder, so the cache never touches the user's.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("eq_images_bench." + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_BENCH_CONTENT_DIR, false);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* names[] = {"firstStartLoad/real_time", "cachedStartLoad/real_time"};
    for (const char* name : names) {
        if (const auto ratio = reporter.ratio(name, "bareUncompressAndHash/real_time")) {
            std::printf("%s / bare uncompress + SHA-256: %.3f\n", name, *ratio);
        }
    }
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
