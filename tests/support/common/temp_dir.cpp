/*
 * Implements the scratch folder and the scoped changes to the environment and the working
 * directory. Each constructor records what it changes, and its destructor puts it back or removes
 * it, using error codes so that nothing throws while tearing down.
 */
#include "support/common/temp_dir.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "eqtest.XXXXXX").string();
    // mkdtemp fills in the XXXXXX of pattern's buffer in place; on failure it throws, so a TempDir
    // never exists without its folder.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Folders made unreadable by a test must not stop the clean-up.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied to a string before setenv runs, because setenv may change the
    // storage that getenv's pointer refers to.
    if (const char* old = std::getenv(name)) {
        hadOld_ = true;
        old_ = old;
    }
    if (value != nullptr) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (hadOld_) {
        ::setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

ScopedWorkingDir::ScopedWorkingDir(const std::string& folder)
    : old_(std::filesystem::current_path().string()) {
    // If this throws, old_ is recorded but no destructor runs, and the working directory is
    // unchanged.
    std::filesystem::current_path(folder);
}

ScopedWorkingDir::~ScopedWorkingDir() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing when old_ can no longer be entered.
    std::filesystem::current_path(old_, ec);
}
