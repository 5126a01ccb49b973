#pragma once

#include <string>

namespace platform {

// Exclusive advisory locks on files that mark something in use, for files
// that another process may want to delete: Linux lets a file held open be
// deleted, so an open file alone marks nothing. A lock is held through an
// open handle of this process until releaseFileLock, or until the process
// ends (a crashed holder leaves an unlocked file behind).

// Opens the file, creating it when missing but never truncating it, and
// takes the exclusive lock without waiting. The handle (0 or more) holds the
// lock; -1 when the file could not be opened, is no regular file (a
// symbolic link is not followed) or another holder has it.
[[nodiscard]] int lockFileExclusive(const std::string& path);
// Gives up the lock and closes its handle; nothing for -1.
void releaseFileLock(int handle);

// What became of a file that removeFileUnlessLocked was asked to delete.
enum class LockedRemoval {
    Removed,        // no one held it: deleted
    HeldElsewhere,  // another holder has the lock: left alone
    Skipped,        // no regular file (a folder, a symbolic link, gone) or
                    // it could not be opened or deleted: left alone
};

// Deletes path when it is a regular file, not reached through a symbolic
// link, on which the exclusive lock can be taken at once; the lock is held
// while the file is deleted.
[[nodiscard]] LockedRemoval removeFileUnlessLocked(const std::string& path);

}  // namespace platform
