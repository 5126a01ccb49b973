#pragma once

#include <mutex>
#include <string>

// Text shared between a loader thread that writes it and the main thread that
// polls it every frame; each call copies the whole text under the lock.
class LockedText {
public:
    void set(const std::string& value) {
        const std::lock_guard<std::mutex> lock(mutex);
        text = value;
    }

    [[nodiscard]] std::string get() const {
        const std::lock_guard<std::mutex> lock(mutex);
        return text;
    }

    [[nodiscard]] bool empty() const {
        const std::lock_guard<std::mutex> lock(mutex);
        return text.empty();
    }

private:
    mutable std::mutex mutex;
    std::string text;
};
