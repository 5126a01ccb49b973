// "pack3.zla" and its uncompressed cache ".pack3.zla" on arbitrary file
// bytes, read by the loader thread's routine into the model table.
//
// Input: one mode byte, then the file (see fuzzfiles::writePackAndCache). A
// cache that fails is removed, and a good pack (content or cache) leaves a cache.
#include <cstdint>
#include <string>

#include "core/file_utils.h"
#include "models/model.h"
#include "models/model_mgr.h"
#include "models/model_table.h"
#include "support/fuzz/fuzz_check.h"
#include "support/fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content = fuzzfiles::contentDir() + "pack3.zla";
    const std::string cacheDir = appDataPath();
    const std::string cache = cacheDir + ".pack3.zla";
    if (!fuzzfiles::writePackAndCache(data, size, content, cache)) {
        return 0;
    }

    ModelMgr registry;
    registry.installPack(fuzzfiles::contentDir(), cacheDir);

    const bool failed = !modelLoadError.empty();
    FUZZ_CHECK(!failed || !isFile(cache));
    for (ModelTableEntry& entry : modelTable) {
        FUZZ_CHECK(entry.model == nullptr || !entry.fileName.empty());
        FUZZ_CHECK(failed || entry.fileName.empty() || entry.model != nullptr);
        delete entry.model;
        entry.model = nullptr;
    }
    FUZZ_CHECK(failed || isFile(cache));

    modelLoadError.set("");
    modelLoadProgress.store(0.0f);
    fuzzfiles::removeFile(content);
    fuzzfiles::removeFile(cache);
    return 0;
}
