// "pack9.zla" and its uncompressed cache ".pack9.zla" on arbitrary file
// bytes, read by the loader thread's routine as the client runs it.
//
// Input: one mode byte, then the file (see fuzzfiles::writePackAndCache). A
// cache that fails is removed, and a good pack (content or cache) leaves a cache.
// Every stored image must hold all the pixels its sizes claim.
#include <cstdint>
#include <string>

#include "core/file_utils.h"
#include "gfx/image_pack.h"
#include "gfx/image_table.h"
#include "support/fuzz/fuzz_check.h"
#include "support/fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content = fuzzfiles::contentDir() + "pack9.zla";
    const std::string cache = appDataPath() + ".pack9.zla";
    if (!fuzzfiles::writePackAndCache(data, size, content, cache)) {
        return 0;
    }

    loadImagePack();

    const bool failed = !imageLoadError.empty();
    FUZZ_CHECK(!failed || !isFile(cache));
    int records = 0;
    for (const auto& [id, image] : imageStore) {
        FUZZ_CHECK(id >= 0 && id < kImageCount);
        if (image.pixels) {
            ++records;
            const uint64_t count = uint64_t{image.width} * image.height * image.channels;
            unsigned sum = 0;
            for (uint64_t p = 0; p < count; ++p) {
                sum += image.pixels[p];
            }
            (void)sum;
        }
    }
    if (!failed) {
        FUZZ_CHECK(records == kImageCount && isFile(cache));
    }

    imageStore.clear();
    imageLoadError.set("");
    imageLoadProgress.store(0.0f);
    fuzzfiles::removeFile(content);
    fuzzfiles::removeFile(cache);
    return 0;
}
