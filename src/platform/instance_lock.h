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

    // Gives the lock up early; the destructor does the same.
    void release();

private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
};

}  // namespace platform
