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

inline void removeFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace fuzzfiles
