#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace platform {

namespace {

constexpr uint64_t kUnitsPerSecond = 10'000'000;  // 100 ns units

uint64_t toUnits(const timespec& ts) {
    if (ts.tv_sec < 0) {
        return 0;
    }
    return static_cast<uint64_t>(ts.tv_sec) * kUnitsPerSecond +
           static_cast<uint64_t>(ts.tv_nsec) / 100;
}

timespec fromUnits(uint64_t units) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(units / kUnitsPerSecond);
    ts.tv_nsec = static_cast<long>((units % kUnitsPerSecond) * 100);
    return ts;
}

bool isAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

void trimTrailingSlashes(std::string& path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
}

}  // namespace

bool readFileTimes(const std::string& path, FileTimes& times) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return false;
    }
    times.accessTime = toUnits(st.st_atim);
    times.writeTime = toUnits(st.st_mtim);
    return true;
}

bool writeFileTimes(const std::string& path, const FileTimes& times) {
    const timespec both[2] = {fromUnits(times.accessTime), fromUnits(times.writeTime)};
    return ::utimensat(AT_FDCWD, path.c_str(), both, 0) == 0;
}

bool makeDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0;
}

bool userDataRoot(std::string& root) {
    // Relative values of these variables are to be ignored, as if unset.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (isAbsolute(xdg)) {
        root = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!isAbsolute(home)) {
            return false;
        }
        root = home;
        trimTrailingSlashes(root);
        root += "/.local/share";
    }
    trimTrailingSlashes(root);
    return true;
}

}  // namespace platform
