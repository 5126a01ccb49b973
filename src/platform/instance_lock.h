#pragma once

#include <string>

namespace platform {

// Marks one running instance of the program: an exclusive advisory lock on a
// lock file, held from construction until destruction. A second holder of
// the same file, in this process or another, finds it taken.
class InstanceLock {
public:
    explicit InstanceLock(const std::string& lockFilePath);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object holds the lock.
    [[nodiscard]] bool owned() const { return fd_ >= 0; }
    // True when another holder had the lock at construction.
    [[nodiscard]] bool heldElsewhere() const { return heldElsewhere_; }
    // Why the lock could be neither taken nor found held (the lock file
    // could not be created or locked: a read-only folder, a lock path that
    // is a folder, a file where a folder should be); empty otherwise.
    [[nodiscard]] const std::string& failure() const { return failure_; }

    // Gives the lock up early; the destructor does the same.
    void release();

private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
    std::string failure_;
};

}  // namespace platform
