#pragma once

#include "core/binary_data.h"
#include "core/config_mgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// A fresh content folder and application-data folder for one test: CONTENT_DIR
// points at the first, $XDG_DATA_HOME at the parent of the second. Both are
// removed afterwards.
class PackTestFolders {
public:
    PackTestFolders() {
        std::string pattern = (std::filesystem::temp_directory_path() / "eq_text_XXXXXX").string();
        root = mkdtemp(pattern.data());
        std::filesystem::create_directories(root + "/content");
        std::filesystem::create_directories(root + "/data");
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        previousContentDir = ConfigMgr::getInstance()->getValue(ConfigKey::CONTENT_DIR);
        ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, contentDir(), false);
    }
    ~PackTestFolders() {
        ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, previousContentDir, false);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    PackTestFolders(const PackTestFolders&) = delete;
    PackTestFolders& operator=(const PackTestFolders&) = delete;

    [[nodiscard]] std::string contentDir() const { return root + "/content/"; }
    [[nodiscard]] std::string appDir() const { return root + "/data/emberquill/"; }

    std::string root;

private:
    std::string previousContentDir;
};

// The lines written to standard error, split at line ends.
inline std::vector<std::string> errorLines(const std::string& captured) {
    std::vector<std::string> lines;
    std::istringstream in(captured);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// True when one of the captured lines is exactly the given text.
inline bool hasLine(const std::string& captured, const std::string& line) {
    for (const std::string& l : errorLines(captured)) {
        if (l == line) {
            return true;
        }
    }
    return false;
}
