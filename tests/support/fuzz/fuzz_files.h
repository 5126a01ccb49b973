#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/config_mgr.h"
#include "support/common/private_data_home.h"

// Files for fuzz targets whose parser reads a file: a private application-data
// folder (XDG_DATA_HOME, removed when the target exits) and a content folder
// inside it that CONTENT_DIR points at. Header-only: fuzz targets link no
// test library.
namespace fuzzfiles {

// The content folder, ending in '/'; the first call sets everything up.
inline const std::string& contentDir() {
    static const std::string dir = [] {
        const std::string& home = usePrivateDataHome();
        const std::string content = home + "/content/";
        std::filesystem::create_directories(content);
        ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, content, false);
        return content;
    }();
    return dir;
}

// Replaces the file with exactly these bytes.
inline void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::perror(path.c_str());
        std::abort();
    }
    std::fclose(file);
}

// The input of a target for a pack with a cache: one mode byte, then the
// file. Bit 0 of the mode writes the file as the content pack, bit 1 as the
// cache (neither: only the cache). False for an input without the mode byte.
inline bool writePackAndCache(const uint8_t* data, size_t size, const std::string& content,
                              const std::string& cache) {
    if (size < 1) {
        return false;
    }
    const bool asContent = (data[0] & 1) != 0;
    if (asContent) {
        writeFile(content, data + 1, size - 1);
    }
    if ((data[0] & 2) != 0 || !asContent) {
        writeFile(cache, data + 1, size - 1);
    }
    return true;
}

inline void removeFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace fuzzfiles
