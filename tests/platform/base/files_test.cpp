/*
 * Tests the POSIX file helpers: file times, private directory creation, the user data root taken
 * from XDG_DATA_HOME or HOME, and unique new files written through NewFile. It also covers mode
 * lookup that follows symlinks, renames and folder syncs reported to a watcher, and the nanosecond
 * performance counter. Each test works inside its own TempDir, and failures are checked through
 * returned errno values such as ENOENT, EBADF and EFBIG. The disk-step watcher is a process-wide
 * callback, so the test that installs it removes it before checking results.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/file_size_limit.h"
#include "platform/perf_counter.h"
#include "support/common/temp_dir.h"

namespace {

TEST(PlatformFiles, timesRoundTripInHundredNanosecondUnits) {
    TempDir dir;
    std::ofstream(dir.file("f")) << "x";
    // Times count 100 ns units: 13'000'000'000'000'021 units is 1'300'000'000 seconds plus 21
    // units, which stat shows as 2100 nanoseconds.
    const platform::FileTimes wanted{13'000'000'000'000'001ULL, 13'000'000'000'000'021ULL};
    ASSERT_TRUE(platform::writeFileTimes(dir.file("f"), wanted));
    platform::FileTimes read;
    ASSERT_TRUE(platform::readFileTimes(dir.file("f"), read));
    EXPECT_EQ(read.accessTime, wanted.accessTime);
    EXPECT_EQ(read.writeTime, wanted.writeTime);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1'300'000'000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 2100);
}

TEST(PlatformFiles, missingPathsFail) {
    TempDir dir;
    platform::FileTimes times;
    EXPECT_FALSE(platform::readFileTimes(dir.file("missing"), times));
    EXPECT_FALSE(platform::writeFileTimes(dir.file("missing"), times));
}

TEST(PlatformFiles, makeDirectoryIsPrivateAndSingleLevel) {
    TempDir dir;
    ASSERT_TRUE(platform::makeDirectory(dir.file("d")));
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("d").c_str(), &st), 0);
    // The mode is exactly 0700. Creating an existing directory fails, and so does a path with a
    // missing parent, so no parent directories are made.
    EXPECT_EQ(st.st_mode & 0777, 0700U);
    EXPECT_FALSE(platform::makeDirectory(dir.file("d")));
    EXPECT_FALSE(platform::makeDirectory(dir.file("x/y")));
}

TEST(PlatformFiles, userDataRootFollowsXdgThenHome) {
    // An absolute XDG_DATA_HOME is used with any trailing slash trimmed. An empty or relative one
    // falls back to HOME plus /.local/share, with HOME's trailing slash trimmed too. A missing or
    // relative HOME gives no root, and the call returns false.
    const struct {
        const char* xdg;
        const char* home;
        bool ok;
        const char* root;
    } cases[] = {
        {"/data/xdg", "/home/u", true, "/data/xdg"},
        {"/data/xdg/", "/home/u", true, "/data/xdg"},
        {nullptr, "/home/u", true, "/home/u/.local/share"},
        {"", "/home/u", true, "/home/u/.local/share"},
        {"relative", "/home/u/", true, "/home/u/.local/share"},
        {nullptr, nullptr, false, ""},
        {nullptr, "relative", false, ""},
    };
    for (const auto& c : cases) {
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        std::string root = "unchanged";
        EXPECT_EQ(platform::userDataRoot(root), c.ok)
            << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
        if (c.ok) {
            EXPECT_EQ(root, c.root);
        }
    }
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    // Keeps the permission, setuid, setgid and sticky bits; a failed stat gives 0.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The file starts owner-only and never wider than its final mode; names
// differ call to call.
TEST(PlatformNewFile, isCreatedUnderAFreshNameWithNoMoreThanItsFinalMode) {
    TempDir dir;
    // The mode at creation is the final mode ANDed with 0600: 0644 starts as 0600, 0440 as 0400,
    // and 0 stays 0.
    const struct {
        uint32_t mode;
        mode_t created;
    } cases[] = {{0644, 0600}, {0600, 0600}, {0440, 0400}, {0, 0}};
    std::vector<std::string> names;
    for (const auto& c : cases) {
        platform::NewFile file;
        ASSERT_EQ(platform::createUniqueFile(dir.file("f.saving."), c.mode, file), 0);
        const std::string name = file.path();
        // The prefix gets exactly six letters or digits appended.
        ASSERT_EQ(name.size(), dir.file("f.saving.").size() + 6);
        EXPECT_EQ(name.rfind(dir.file("f.saving."), 0), 0U) << name;
        for (const char ch : name.substr(name.size() - 6)) {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << name;
        }
        EXPECT_EQ(modeOf(name), c.created) << std::oct << c.mode;
        EXPECT_EQ(file.writeAll("bytes"), 0);
        // Only setMode widens the file to its final mode, and it runs after the data is written.
        EXPECT_EQ(file.setMode(c.mode), 0);
        EXPECT_EQ(modeOf(name), c.mode) << std::oct << c.mode;
        EXPECT_EQ(file.sync(), 0);
        EXPECT_EQ(file.close(), 0);
        // A second close returns EBADF instead of 0.
        EXPECT_EQ(file.close(), EBADF);
        EXPECT_EQ(readAll(name), "bytes");
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    // Sorting and then calling unique finds no duplicates, so each call chose a different name.
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());

    platform::NewFile missing;
    // A missing folder gives ENOENT. path still holds the prefix, and there is nothing to close.
    EXPECT_EQ(platform::createUniqueFile(dir.file("gone/f."), 0600, missing), ENOENT);
    EXPECT_EQ(missing.path().rfind(dir.file("gone/f."), 0), 0U) << missing.path();
    EXPECT_EQ(missing.close(), EBADF);
}

// A write the file system cuts short is carried on from where it stopped:
// here the rest then fails as a full disk fails, after the first 4096 bytes.
TEST(PlatformNewFile, writeAllGoesOnAfterAShortWrite) {
    TempDir dir;
    platform::NewFile file;
    ASSERT_EQ(platform::createUniqueFile(dir.file("f."), 0600, file), 0);
    // 3 MiB plus 5 bytes, written and read back in full.
    const std::string big(3 * 1024 * 1024 + 5, 'x');
    EXPECT_EQ(file.writeAll(big), 0);
    EXPECT_EQ(readAll(file.path()).size(), big.size());

    platform::NewFile limited;
    ASSERT_EQ(platform::createUniqueFile(dir.file("g."), 0600, limited), 0);
    int error = 0;
    {
        // While fullAt lives, growth past 4096 bytes is refused; the block ends that limit before
        // the file is read back.
        const FileSizeLimit fullAt(4096);
        error = limited.writeAll(std::string(5000, 'y'));
    }
    EXPECT_EQ(error, EFBIG);
    // The first 4096 bytes stay written, and writeAll returns EFBIG for the rest.
    EXPECT_EQ(readAll(limited.path()), std::string(4096, 'y'));
}

TEST(PlatformFiles, regularFileModeFollowsLinksAndSkipsTheRest) {
    TempDir dir;
    std::ofstream(dir.file("f")) << "x";
    ASSERT_EQ(::chmod(dir.file("f").c_str(), 0640), 0);
    ASSERT_EQ(::symlink(dir.file("f").c_str(), dir.file("link").c_str()), 0);
    EXPECT_EQ(platform::regularFileMode(dir.file("f")), 0640U);
    EXPECT_EQ(platform::regularFileMode(dir.file("link")), 0640U);
    // A directory and a missing path both give no mode.
    EXPECT_EQ(platform::regularFileMode(dir.path()), std::nullopt);
    EXPECT_EQ(platform::regularFileMode(dir.file("missing")), std::nullopt);
}

// Global so that the free function recordStep can append to it.
std::vector<std::pair<platform::DiskStep, std::string>> toldSteps;

void recordStep(platform::DiskStep step, const std::string& path) {
    toldSteps.emplace_back(step, path);
}

TEST(PlatformFiles, renamesAndFolderSyncsAreToldOnlyWhenTheySucceed) {
    TempDir dir;
    std::ofstream(dir.file("a")) << "a";
    std::ofstream(dir.file("b")) << "b";
    toldSteps.clear();
    platform::watchDiskSteps(recordStep);
    const int renamed = platform::renameFile(dir.file("a"), dir.file("b"));
    // The source is gone after the first rename, so this one fails with ENOENT.
    const int renamedMissing = platform::renameFile(dir.file("a"), dir.file("b"));
    const int synced = platform::syncFolderOf(dir.file("b"));
    const int syncedMissing = platform::syncFolderOf(dir.file("gone/b"));
    int syncedHere = 0;
    {
        const ScopedWorkingDir cwd(dir.path());
        syncedHere = platform::syncFolderOf("b");
    }
    // Only the containing folder has to exist: a bare name syncs the working folder and /b syncs
    // the root, while gone/b fails.
    const int syncedRoot = platform::syncFolderOf("/b");
    // The watcher is cleared before checking, so later tests record nothing.
    platform::watchDiskSteps(nullptr);

    EXPECT_EQ(renamed, 0);
    EXPECT_EQ(readAll(dir.file("b")), "a");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a")));
    EXPECT_EQ(renamedMissing, ENOENT);
    EXPECT_EQ(synced, 0);
    EXPECT_EQ(syncedMissing, ENOENT);
    EXPECT_EQ(syncedHere, 0);
    EXPECT_EQ(syncedRoot, 0);
    using Step = platform::DiskStep;
    // Only successful steps are reported, each with its path exactly as passed, and a rename
    // reports its destination.
    EXPECT_EQ(toldSteps, (std::vector<std::pair<Step, std::string>>{
                             {Step::Renamed, dir.file("b")},
                             {Step::FolderSynced, dir.file("b")},
                             {Step::FolderSynced, "b"},
                             {Step::FolderSynced, "/b"},
                         }));
}

TEST(PlatformClock, counterIsMonotonicInNanoseconds) {
    // A frequency of 1'000'000'000 means one count per nanosecond.
    EXPECT_EQ(platform::perfFrequency(), 1'000'000'000U);
    const uint64_t a = platform::perfCounter();
    const uint64_t b = platform::perfCounter();
    EXPECT_LE(a, b);
}

}  // namespace
