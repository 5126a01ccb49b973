#include "frontend/updater_batch.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

UpdaterBatchResult writeUpdaterBatch(const std::string& batchPath, const std::string& programPath) {
    // Opened before the path is checked: a failed hand-off leaves no stale
    // batch from an earlier attempt behind.
    std::ofstream batch(batchPath, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!batch) {
        std::cerr << " error opening " << batchPath << std::endl;
        return UpdaterBatchResult::OpenFailed;
    }
    const size_t lastSlash = programPath.rfind('\\');
    if (lastSlash == std::string::npos || programPath.size() < 2 || programPath[1] != ':') {
        std::cerr << "error constructing pwd" << std::endl;
        return UpdaterBatchResult::BadProgramPath;
    }
    const std::string folder = programPath.substr(0, lastSlash);
    const std::string drive = folder.substr(0, 2);
    // Line ends as the command interpreter's own files have them.
    const char* const eol = "\r\n";
    batch << "@echo off" << eol << drive << eol << "cd \"" << folder << "\"" << eol
          << "echo Starting emberquill updater" << eol << "timeout 2 > nul" << eol
          << "emberquill_updater.exe" << eol;
    return UpdaterBatchResult::Written;
}

std::string runningProgramPath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}
