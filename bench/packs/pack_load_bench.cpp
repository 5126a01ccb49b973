// Cost of loading each content pack once in a fresh process, as the client
// does at start-up, against the bare work it cannot avoid (one read, one zlib
// uncompress and one SHA-256 of the same file, support/bare_pack_load.h).
//
// Every measured run is a new process of this program started with --child:
// a long-lived process would repeat the load in a warm heap, with its pages
// already mapped, and hide what a start pays. The driver runs the client's
// loader and the bare work in turn (random interleaving), takes the median of
// the repetitions and prints each loader's time as a ratio of the bare time.
//
// Usage: pack_load_bench [benchmark flags]; by default 21 repetitions.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/sound_pack.h"
#include "core/config_mgr.h"
#include "core/file_utils.h"
#include "gfx/font.h"
#include "gfx/image_pack.h"
#include "models/model_mgr.h"
#include "support/bare_pack_load.h"
#include "support/default_flags.h"
#include "support/machine_load.h"
#include "support/ratio_reporter.h"

extern char** environ;

namespace {

const std::string kContentDir = EQ_BENCH_CONTENT_DIR;

// One pack as a start meets it: the file read and how the client loads it.
struct PackCase {
    const char* name;
    // The file the load reads: in the content folder, or the cache in the
    // application data folder (a leading '.').
    const char* file;
    // Removes the cache first, so the load writes it as on a first start.
    bool firstStart;
    // The loader; true when it reported no failure.
    bool (*load)();
};

bool noUpload(int /*id*/) {
    return true;
}

const PackCase kCases[] = {
    {"pack2", "pack2.zla", false,
     [] {
         loadFontPack();
         return true;
     }},
    {"pack7", "pack7.zla", false,
     [] {
         // The early images' upload is GL work, not the pack's.
         loadEarlyImages(noUpload);
         return imageLoadError.empty();
     }},
    {"pack8", "pack8.zla", false,
     [] {
         loadSoundPack();
         return soundLoadError().empty();
     }},
    {"pack9_first_start", "pack9.zla", true,
     [] {
         loadImagePack();
         return imageLoadError.empty();
     }},
    {"pack9_cached", ".pack9.zla", false,
     [] {
         loadImagePack();
         return imageLoadError.empty();
     }},
    {"pack3_first_start", "pack3.zla", true,
     [] {
         modelMgr->installPack();
         return modelLoadError.empty();
     }},
    {"pack3_cached", ".pack3.zla", false,
     [] {
         modelMgr->installPack();
         return modelLoadError.empty();
     }},
};

std::string filePath(const PackCase& c) {
    return c.file[0] == '.' ? appDataPath() + c.file : kContentDir + c.file;
}

const PackCase* findCase(const std::string& name) {
    for (const PackCase& c : kCases) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

// The child: one load, its seconds on standard output. Exit code 0 when it
// worked.
int runChild(const std::string& name, const std::string& variant) {
    const PackCase* c = findCase(name);
    if (c == nullptr) {
        return 2;
    }
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, kContentDir, false);
    const std::string path = filePath(*c);
    if (variant == "client" && c->firstStart) {
        removePath(appDataPath() + "." + c->file);
    }
    bool ok = false;
    ByteArray digest;
    const auto start = std::chrono::steady_clock::now();
    if (variant == "client") {
        ok = c->load();
    } else {
        ok = bareReadUncompressAndHash(path, &digest);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.9f\n", took.count());
    return ok ? 0 : 1;
}

std::string selfPath;

// Runs this program as a child for one case and variant; the seconds it
// measured, none when it failed.
std::optional<double> timeInChild(const std::string& name, const std::string& variant) {
    int out[2];
    if (pipe(out) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string childFlag = "--child";
    std::vector<char*> args = {selfPath.data(), childFlag.data(), const_cast<char*>(name.c_str()),
                               const_cast<char*>(variant.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, selfPath.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char chunk[256];
    for (ssize_t n = 0; spawned == 0 && (n = read(out[0], chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return std::strtod(text.c_str(), nullptr);
}

void loadInFreshProcess(benchmark::State& state, const std::string& name,
                        const std::string& variant) {
    for (auto _ : state) {
        const std::optional<double> seconds = timeInChild(name, variant);
        if (!seconds) {
            state.SkipWithError((name + " " + variant + " failed").c_str());
            break;
        }
        state.SetIterationTime(*seconds);
    }
}


}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        return runChild(argv[2], argv[3]);
    }
    selfPath = std::filesystem::read_symlink("/proc/self/exe").string();
    // A private application-data folder, so the caches never touch the
    // user's; the children inherit it.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("eq_pack_bench." + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);

    initializeWithDefaults(argc, argv,
                           {"--benchmark_repetitions=21", "--benchmark_enable_random_interleaving=true",
                            "--benchmark_report_aggregates_only=true"});

    // The cached cases need a current cache before their first run.
    const bool cachesMade = timeInChild("pack9_first_start", "client").has_value() &&
                            timeInChild("pack3_first_start", "client").has_value();
    for (const PackCase& c : kCases) {
        for (const char* variant : {"client", "bare"}) {
            benchmark::RegisterBenchmark((std::string(c.name) + "/" + variant).c_str(),
                                         loadInFreshProcess, std::string(c.name),
                                         std::string(variant))
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    RatioReporter reporter;
    printMachineLoad("before");
    if (cachesMade) {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        std::fprintf(stderr, "the packs did not load; is the content built?\n");
    }
    for (const PackCase& c : kCases) {
        const std::string name = c.name;
        if (const auto ratio = reporter.medianRatio(name + "/client/iterations:1/manual_time",
                                                    name + "/bare/iterations:1/manual_time")) {
            std::printf("%s loaded once / bare read + uncompress + SHA-256: %.3f\n", c.name,
                        *ratio);
        }
    }
    printMachineLoad("after");
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return cachesMade && reporter.failedRuns == 0 ? 0 : 1;
}
