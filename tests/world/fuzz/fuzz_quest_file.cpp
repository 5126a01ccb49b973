// The quest definition file reader on arbitrary file contents.
//
// Input: the whole file, written to a temporary file that Quest::loadFile
// reads. A definition that is accepted must write a record that reads back
// equal (see quest_fuzz_checks.h).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>

#include "quest_fuzz_checks.h"

namespace {

// One file for the whole run, removed at exit; in memory where the system
// offers a memory-backed folder, as a write per input to disk is slow.
const std::string& inputPath() {
    static const std::string path = [] {
        const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
                                                 ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path();
        std::string pattern = (folder / "eq_fuzz_quest.XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            std::abort();
        }
        ::close(fd);
        return pattern;
    }();
    static const int cleanup = std::atexit([] { std::remove(inputPath().c_str()); });
    (void)cleanup;
    return path;
}

void writeInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(inputPath().c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every rejected line prints; keep the run quiet.
    static std::streambuf* const quiet = std::cerr.rdbuf(nullptr);
    (void)quiet;
    writeInput(data, size);
    Quest quest;
    if (quest.loadFile(inputPath())) {
        expectRecordRoundTrip(quest);
    }
    return 0;
}
