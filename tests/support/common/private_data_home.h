#pragma once

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// Points XDG_DATA_HOME at a fresh folder for the rest of the test binary, so
// nothing its tests run reads or writes the user's application data. The
// first call makes the folder, later calls return it; it is removed when the
// binary exits. Empty, with the variable untouched, when no folder could be
// made. Header-only so binaries that link no test library can use it.
inline const std::string& usePrivateDataHome() {
    struct Home {
        std::string path;
        Home() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "eqtest-home.XXXXXX").string();
            if (::mkdtemp(pattern.data()) != nullptr) {
                path = pattern;
                ::setenv("XDG_DATA_HOME", path.c_str(), 1);
            }
        }
        ~Home() {
            if (!path.empty()) {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        }
        Home(const Home&) = delete;
        Home& operator=(const Home&) = delete;
    };
    static const Home home;
    return home.path;
}
