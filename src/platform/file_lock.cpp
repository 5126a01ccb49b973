/*
 * Takes and tests exclusive flock locks on regular files. Each function checks the file type with
 * fstat on the descriptor it opened, so the check and the lock apply to the same file.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace platform {

int lockFileExclusive(const std::string& path) {
    // There is no O_TRUNC, so an existing file keeps its contents; 0600 applies only when the file
    // is created.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void releaseFileLock(int handle) {
    if (handle >= 0) {
        ::flock(handle, LOCK_UN);
        ::close(handle);
    }
}

LockedRemoval removeFileUnlessLocked(const std::string& path) {
    // Non-blocking open: a FIFO of that name must not stall the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return LockedRemoval::Skipped;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return LockedRemoval::Skipped;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Only EWOULDBLOCK means another descriptor holds the lock; any other failure gives
        // Skipped.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? LockedRemoval::HeldElsewhere : LockedRemoval::Skipped;
    }
    // A failed unlink, for example one refused by the folder's permissions, gives Skipped.
    const bool removed = ::unlink(path.c_str()) == 0;
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return removed ? LockedRemoval::Removed : LockedRemoval::Skipped;
}

}  // namespace platform
