/*
 * Wraps POSIX calls for the client's files: times in 100 ns units, folder creation, the user data
 * root taken from the environment, and new files written under unique names. NewFile,
 * createUniqueFile, renameFile and syncFolderOf let a caller write a temporary file, sync it,
 * rename it over the target and then sync the folder. NewFile::sync, renameFile and syncFolderOf
 * each report to the watcher set by watchDiskSteps once they succeed. Failures come back as errno
 * values.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform {

namespace {

constexpr uint64_t kUnitsPerSecond = 10'000'000;  // 100 ns units

uint64_t toUnits(const timespec& ts) {
    // Times before the epoch have no unsigned value and become 0.
    if (ts.tv_sec < 0) {
        return 0;
    }
    // 1 s and 500 ns give 10,000,000 + 5 = 10,000,005 units; nanoseconds below 100 are lost.
    return static_cast<uint64_t>(ts.tv_sec) * kUnitsPerSecond +
           static_cast<uint64_t>(ts.tv_nsec) / 100;
}

timespec fromUnits(uint64_t units) {
    timespec ts{};
    // The inverse split: 10,000,005 units give 1 s and 500 ns.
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

std::atomic<DiskStepWatcher> diskStepWatcher{nullptr};

void tell(DiskStep step, const std::string& path) {
    // The pointer is loaded once, so the check and the call use the same watcher even when another
    // thread changes it.
    if (const DiskStepWatcher watcher = diskStepWatcher.load()) {
        watcher(step, path);
    }
}

// 64 bits no other process can guess.
uint64_t randomBits() {
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) {
        return bits;
    }
    // Before the kernel's pool is ready: names still differ between calls
    // and processes, though they can be guessed; O_EXCL keeps them safe.
    static std::atomic<uint64_t> calls{0};
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (static_cast<uint64_t>(now.tv_sec) * 1'000'000'000U +
            static_cast<uint64_t>(now.tv_nsec)) ^
           (calls.fetch_add(1) * 0x9E3779B97F4A7C15ULL) ^ (static_cast<uint64_t>(::getpid()) << 40);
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

NewFile::~NewFile() {
    (void)close();
}

int NewFile::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        // After a short write, only the written bytes are dropped, and the rest go out on the next
        // pass.
        const ssize_t written = ::write(handle_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO;  // no progress and no reason: never loop on it
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return 0;
}

int NewFile::setMode(uint32_t mode) {
    // Only permission bits pass the mask, so setuid, setgid and sticky bits are always cleared.
    return ::fchmod(handle_, static_cast<mode_t>(mode & 0777)) == 0 ? 0 : errno;
}

int NewFile::sync() {
    while (::fsync(handle_) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    tell(DiskStep::FileSynced, path_);
    return 0;
}

int NewFile::close() {
    if (handle_ < 0) {
        return EBADF;
    }
    const int handle = handle_;
    // Marked closed before the call, so a second close returns EBADF instead of closing a handle
    // number that may have been reused.
    handle_ = -1;
    // Linux frees the handle even when close is interrupted: never retried.
    return ::close(handle) == 0 || errno == EINTR ? 0 : errno;
}

int createUniqueFile(const std::string& prefix, uint32_t mode, NewFile& file) {
    (void)file.close();
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr uint64_t kLetters = sizeof kAlphabet - 1;
    int error = EEXIST;
    // Stops at the first success or at any error other than EEXIST; after 100 collisions, EEXIST
    // is returned.
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        uint64_t bits = randomBits();
        file.path_ = prefix;
        // Each letter takes bits % 62 and then divides, so six letters use about 36 of the 64
        // bits; 62^6 is about 5.7e10 names.
        for (int n = 0; n < 6; ++n) {
            file.path_ += kAlphabet[bits % kLetters];
            bits /= kLetters;
        }
        file.handle_ =
            ::open(file.path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   static_cast<mode_t>(mode & 0600));
        // A failed open leaves handle_ at -1, so the NewFile stays closed.
        error = file.handle_ >= 0 ? 0 : errno;
    }
    return error;
}

std::optional<uint32_t> regularFileMode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(st.st_mode & 0777);
}

int renameFile(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    // Reported with the destination name, which is the file's new path.
    tell(DiskStep::Renamed, to);
    return 0;
}

int syncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "a/b.txt" gives "a", "/b.txt" gives "/" and "b.txt" gives ".".
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) {
        return errno;
    }
    int error = 0;
    while (::fsync(handle) != 0) {
        if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(handle);
    if (error == 0) {
        // Reported with the path given, not the folder derived from it.
        tell(DiskStep::FolderSynced, path);
    }
    return error;
}

void watchDiskSteps(DiskStepWatcher watcher) {
    diskStepWatcher.store(watcher);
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
        // HOME's trailing '/' is removed before the suffix is added: "/home/u/" gives
        // "/home/u/.local/share".
        trimTrailingSlashes(root);
        root += "/.local/share";
    }
    // Trims an XDG value such as "/data/" to "/data"; a root of "/" alone is kept.
    trimTrailingSlashes(root);
    return true;
}

}  // namespace platform
