#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Access and modification times of a file, in 100-nanosecond units since the
// Unix epoch, so that differences are counted in the same units the client's
// file-time rules are written in.
struct FileTimes {
    uint64_t accessTime = 0;
    uint64_t writeTime = 0;
};

// Reads the times of an existing path; false when it cannot be examined.
[[nodiscard]] bool readFileTimes(const std::string& path, FileTimes& times);

// Sets access and modification times of an existing path; false on failure.
// Creation time has no settable counterpart on Linux and is not carried.
[[nodiscard]] bool writeFileTimes(const std::string& path, const FileTimes& times);

// Creates one folder (not its parents) with mode 0700; false when it fails.
[[nodiscard]] bool makeDirectory(const std::string& path);

// The per-user data folder under which the client keeps its own folder:
// $XDG_DATA_HOME when it is set to an absolute path, else $HOME/.local/share.
// No trailing '/'. False when neither gives an absolute path.
[[nodiscard]] bool userDataRoot(std::string& root);

}  // namespace platform
