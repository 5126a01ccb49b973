#pragma once

#include <sys/types.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace privatehome {

// The folder of one process. A forked death-test child inherits its
// parent's object: only the process that made the folder removes it, or a
// child ending with exit() would take the folder from under its parent.
struct Home {
    std::string path;
    pid_t owner = ::getpid();
    Home() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "eqtest-home.XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
            ::setenv("XDG_DATA_HOME", path.c_str(), 1);
        }
    }
    ~Home() { removeIfOwn(); }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    void removeIfOwn() {
        if (!path.empty() && ::getpid() == owner) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
};

inline Home& home() {
    static Home instance;
    return instance;
}

}  // namespace privatehome

// Points XDG_DATA_HOME at a fresh folder for the rest of the test binary, so
// nothing its tests run reads or writes the user's application data. The
// first call makes the folder, later calls return it; it is removed when the
// binary exits. Empty, with the variable untouched, when no folder could be
// made. Header-only so binaries that link no test library can use it.
inline const std::string& usePrivateDataHome() {
    return privatehome::home().path;
}

// Ends the process at once with the code, as _Exit does (no destructors, no
// atexit handlers: a death-test child must not tear down what its threads
// still use), after flushing the standard streams and removing the private
// folder if this process made it.
[[noreturn]] inline void exitTestProcess(int code) {
    std::fflush(nullptr);
    privatehome::home().removeIfOwn();
    std::_Exit(code);
}
