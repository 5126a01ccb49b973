#pragma once

#include <sys/resource.h>

#include <cstring>
#include <string>

// Makes every new file handle fail with EMFILE until it goes, as when the
// process has used up its handles: a save cannot make its side file, and
// unlike a read-only folder this stops root too. Process-wide: no other
// thread may open files meanwhile.
class NoNewHandles {
public:
    NoNewHandles() {
        getrlimit(RLIMIT_NOFILE, &old_);
        const rlimit none{0, old_.rlim_max};
        setrlimit(RLIMIT_NOFILE, &none);
    }
    ~NoNewHandles() { setrlimit(RLIMIT_NOFILE, &old_); }
    NoNewHandles(const NoNewHandles&) = delete;
    NoNewHandles& operator=(const NoNewHandles&) = delete;

private:
    rlimit old_{};
};

// saveFile's line for a side file it could not make: "error writing file
// FILE: cannot create FILE.saving.XXXXXX: REASON", the side file's six
// letters or digits being its own.
inline bool isCreateFailureLine(const std::string& line, const std::string& file, int error) {
    const std::string head = "error writing file " + file + ": cannot create " + file + ".saving.";
    const std::string tail = std::string(": ") + std::strerror(error);
    return line.size() == head.size() + 6 + tail.size() && line.starts_with(head) &&
           line.ends_with(tail);
}
