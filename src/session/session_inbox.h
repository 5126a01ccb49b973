#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// Work that another thread leaves for the main thread: the receive thread's
// sound, interface and Steam calls, rain changes and the like. The frame
// step runs it after taking the game-state lock, so no worker touches
// widgets, sounds or GL.
class SessionInbox {
public:
    void post(std::function<void()> job) {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }

    // Main thread: runs every job posted so far, oldest first.
    void drain() {
        std::vector<std::function<void()>> taken;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            taken.swap(jobs_);
        }
        for (auto& job : taken) {
            job();
        }
    }

    // Drops what was posted and not yet run.
    void discard() {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.clear();
    }

    [[nodiscard]] size_t pending() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return jobs_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> jobs_;
};
