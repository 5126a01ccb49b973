// "pack1.zla" on arbitrary file bytes: the file load, then the twenty program
// records with their unscrambling, as the shader manager reads them before
// it compiles anything.
//
// Input: the pack file. Every record read must consume exactly its two
// lengths and sources, and scrambling the sources again must give back the
// bytes the pack holds.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/binary_data.h"
#include "gfx/shader_pack.h"
#include "support/fuzz/fuzz_check.h"
#include "support/fuzz/fuzz_files.h"

namespace {

constexpr int kProgramRecords = 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzfiles::contentDir() + "pack1.zla";
    fuzzfiles::writeFile(path, data, size);
    BinaryData pack;
    if (!pack.load(path)) {
        return 0;
    }
    for (int i = 0; i < kProgramRecords; ++i) {
        const uint64_t start = pack.getReadPos();
        std::string vertex;
        std::string fragment;
        if (!readShaderRecord(pack, vertex, fragment)) {
            FUZZ_CHECK(vertex.empty() && fragment.empty());
            break;
        }
        FUZZ_CHECK(!vertex.empty() && !fragment.empty());
        FUZZ_CHECK(pack.getReadPos() == start + 8 + vertex.size() + fragment.size());
        uint8_t key = kShaderPackKey;
        scrambleShaderBytes(reinterpret_cast<uint8_t*>(vertex.data()), vertex.size(), key);
        scrambleShaderBytes(reinterpret_cast<uint8_t*>(fragment.data()), fragment.size(), key);
        const uint8_t* stored = pack.buffer() + start;
        FUZZ_CHECK(std::memcmp(stored + 4, vertex.data(), vertex.size()) == 0);
        FUZZ_CHECK(std::memcmp(stored + 8 + vertex.size(), fragment.data(), fragment.size()) == 0);
    }
    return 0;
}
