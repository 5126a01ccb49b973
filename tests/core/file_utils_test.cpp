/*
 * Checks the file helpers against real folders: path kinds, folder creation, copying, removal,
 * time comparison, checksums, listing, the replace-and-save path and the per-user data folder.
 * Each FileUtils test owns a TempDir through the fixture, and the helpers resolve bare names
 * inside it, write raw bytes and read them back. The replaceFile tests force each failing step
 * with FileSizeLimit or NoNewHandles. They also watch disk steps through a process-wide callback,
 * which is unhooked again before any expectation runs. AppDataFolder tests set or clear
 * environment variables with ScopedEnv to steer where the data folder is derived from.
 */
#include "core/file_utils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/file_size_limit.h"
#include "packkit/pack_writer.h"
#include "platform/files.h"
#include "support/common/app_data_test.h"
#include "support/common/no_new_handles.h"
#include "support/common/temp_dir.h"

namespace {

// Google Test builds a new fixture for every test, so each test gets its own TempDir and short
// names like "f" never collide between tests.
class FileUtils : public ::testing::Test {
protected:
    [[nodiscard]] std::string at(const std::string& name) const { return dir_.file(name); }
    // Binary mode keeps NUL and other bytes as given. The temporary stream is closed, and so
    // flushed, at the end of the statement, before any later call reads the file.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(at(name), std::ios::binary) << text;
    }
    // Copies the bytes from readFileBytes into a string, so embedded NULs are kept and results
    // compare directly with expected text.
    [[nodiscard]] std::string read(const std::string& name) const {
        const auto bytes = readFileBytes(at(name));
        return {bytes.begin(), bytes.end()};
    }
    // Access and write time both get the same value. The ASSERT returns only from this helper on
    // failure, not from the calling test.
    void setWriteTime(const std::string& name, uint64_t units) const {
        ASSERT_TRUE(platform::writeFileTimes(at(name), {units, units}));
    }
    // The names in the folder, sorted: shows a side file left behind under
    // any name.
    [[nodiscard]] std::vector<std::string> names() const {
        // listDirectory appends to what the vector holds, so it starts empty; sorting makes the
        // result independent of the order the folder yields.
        std::vector<std::string> found;
        listDirectory(dir_.path(), found);
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    TempDir dir_;
};

// Trailing separators are accepted: "f/" still counts as a file, and "d\" still finds the folder.
// An empty path is neither a file nor a folder.
TEST_F(FileUtils, kindsOfPaths) {
    write("f", "x");
    createDirectories(at("d"));
    const struct {
        std::string path;
        bool file;
        bool directory;
    } cases[] = {
        {at("f"), true, false},  {at("f/"), true, false},  {at("d"), false, true},
        {at("d/"), false, true}, {at("d\\"), false, true}, {at("missing"), false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isFile(c.path), c.file) << c.path;
        EXPECT_EQ(isDirectory(c.path), c.directory) << c.path;
    }
}

// Creating an existing chain again still succeeds and a trailing slash is ignored. New levels must
// get exactly mode 0700, so only the owner can enter or list them.
TEST_F(FileUtils, createDirectoriesMakesEachMissingLevel) {
    EXPECT_TRUE(createDirectories(at("a/b/c")));
    EXPECT_TRUE(isDirectory(at("a/b/c")));
    EXPECT_TRUE(createDirectories(at("a/b/c")));  // already there
    EXPECT_TRUE(createDirectories(at("a/b/d/")));
    EXPECT_TRUE(isDirectory(at("a/b/d")));
    struct stat st {};
    ASSERT_EQ(::stat(at("a/b/d").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700U);
}

// A file on the path fails creation, whether as a parent or as the last level, and the file is
// left as it was. An empty path also fails.
TEST_F(FileUtils, createDirectoriesFailsOnFilesAndEmptyPaths) {
    createDirectories(at("a"));
    write("a/b", "file");
    EXPECT_FALSE(createDirectories(at("a/b/c")));
    EXPECT_FALSE(isDirectory(at("a/b/c")));
    EXPECT_FALSE(createDirectories(at("a/b")));
    EXPECT_TRUE(isFile(at("a/b")));
    EXPECT_FALSE(createDirectories(""));
}

// Only '/' separates levels, so "C:\ProgramData" becomes one folder whose name holds a colon and a
// backslash, with the next level created inside it.
TEST_F(FileUtils, createDirectoriesSplitsOnlyAtSlashes) {
    EXPECT_TRUE(createDirectories(at("C:\\ProgramData/emberquill/")));
    EXPECT_TRUE(isDirectory(at("C:\\ProgramData")));
    EXPECT_TRUE(isDirectory(at("C:\\ProgramData/emberquill")));
}

// The source has a NUL at byte 5 of 14, so a copy that stopped at the first NUL would differ. An
// existing target makes the copy fail and keeps its bytes, and an empty source still yields an
// empty file.
TEST_F(FileUtils, copyFileNeverOverwrites) {
    write("src", std::string("bytes\0with nul", 14));
    EXPECT_TRUE(copyFile(at("src"), at("dst")));
    EXPECT_EQ(read("dst"), read("src"));
    write("other", "other");
    EXPECT_FALSE(copyFile(at("src"), at("other")));
    EXPECT_EQ(read("other"), "other");
    write("empty", "");
    EXPECT_TRUE(copyFile(at("empty"), at("emptyCopy")));
    EXPECT_TRUE(isFile(at("emptyCopy")));
}

// Neither a missing source nor a folder as source may create the target, and a folder as the
// target also fails.
TEST_F(FileUtils, copyFileFromAMissingSourceLeavesNoTarget) {
    EXPECT_FALSE(copyFile(at("missing"), at("dst")));
    EXPECT_FALSE(isFile(at("dst")));
    createDirectories(at("folder"));
    EXPECT_FALSE(copyFile(at("folder"), at("dst")));
    EXPECT_FALSE(isFile(at("dst")));
    write("src", "x");
    EXPECT_FALSE(copyFile(at("src"), at("folder")));
}

// Removal is not recursive: a folder that still holds a file stays, contents and all, and a
// missing path reports false.
TEST_F(FileUtils, removePathTakesFilesAndEmptyFoldersOnly) {
    write("f", "x");
    createDirectories(at("empty"));
    createDirectories(at("full"));
    write("full/f", "x");
    EXPECT_TRUE(removePath(at("f")));
    EXPECT_FALSE(isFile(at("f")));
    EXPECT_TRUE(removePath(at("empty")));
    EXPECT_FALSE(isDirectory(at("empty")));
    EXPECT_FALSE(removePath(at("full")));
    EXPECT_TRUE(isFile(at("full/f")));
    EXPECT_FALSE(removePath(at("missing")));
}

// Times sit on one large base so only the gap matters. A lead of 20 units is not newer, 21 is, and
// equal or older times are not.
TEST_F(FileUtils, newerMeansMoreThanTwentyUnitsLater) {
    write("a", "a");
    write("b", "b");
    const uint64_t base = 16'000'000'000'000'000ULL;
    const struct {
        uint64_t a;
        uint64_t b;
        bool newer;
    } cases[] = {
        {base + 20, base, false},
        {base + 21, base, true},
        {base, base, false},
        {base, base + 100, false},
    };
    for (const auto& c : cases) {
        setWriteTime("a", c.a);
        setWriteTime("b", c.b);
        EXPECT_EQ(isNewerThan(at("a"), at("b")), c.newer) << c.a - base << " vs " << c.b - base;
    }
    // A missing path on either side, or a folder as the first path, is never newer.
    createDirectories(at("d"));
    EXPECT_FALSE(isNewerThan(at("a"), at("missing")));
    EXPECT_FALSE(isNewerThan(at("missing"), at("a")));
    EXPECT_FALSE(isNewerThan(at("d"), at("b")));
}

TEST_F(FileUtils, copyModifiedTimeCarriesAccessAndWriteTimes) {
    write("src", "s");
    write("dst", "d");
    ASSERT_TRUE(platform::writeFileTimes(at("src"),
                                         {15'000'000'000'000'001ULL, 15'000'000'000'123'457ULL}));
    // Both times must arrive exactly, low digits included, and equal write times make neither file
    // newer than the other.
    EXPECT_TRUE(copyModifiedTime(at("src"), at("dst")));
    platform::FileTimes times;
    ASSERT_TRUE(platform::readFileTimes(at("dst"), times));
    EXPECT_EQ(times.accessTime, 15'000'000'000'000'001ULL);
    EXPECT_EQ(times.writeTime, 15'000'000'000'123'457ULL);
    EXPECT_FALSE(isNewerThan(at("src"), at("dst")));
    // Copying onto a missing target must fail silently, unlike the stat error fileSizeAndChecksum
    // prints below.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(copyModifiedTime(at("src"), at("missing")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// An empty file and a missing one both give size 0 and checksum 0, so only the printed stat error
// tells them apart.
TEST_F(FileUtils, sizeAndChecksum) {
    write("empty", "");
    write("five", "\x01\x02\x03\x04\x05");
    testing::internal::CaptureStderr();
    EXPECT_EQ(fileSizeAndChecksum(at("empty")), std::make_pair(uint64_t{0}, uint64_t{0}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // For bytes 01 to 05 the first four read as one big-endian word, 0x01020304. The trailing byte
    // lands in the top byte of a padded word, 0x05000000, and the two are summed.
    EXPECT_EQ(fileSizeAndChecksum(at("five")),
              std::make_pair(uint64_t{5}, uint64_t{0x01020304} + 0x05000000));
    testing::internal::CaptureStderr();
    EXPECT_EQ(fileSizeAndChecksum(at("missing")), std::make_pair(uint64_t{0}, uint64_t{0}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error calling stat on " + at("missing") + "\n");
}

// Success is an empty optional. NULs survive, a missing target is created even for empty content,
// and only the two targets remain, so no side file is left.
TEST_F(FileUtils, replaceFileWritesTheWholeFileAndLeavesNoSideFile) {
    write("f", "old text");
    EXPECT_FALSE(replaceFile(at("f"), std::string("new\0bytes", 9)).has_value());
    EXPECT_EQ(read("f"), std::string("new\0bytes", 9));
    EXPECT_FALSE(replaceFile(at("fresh"), "").has_value());
    EXPECT_TRUE(isFile(at("fresh")));
    EXPECT_EQ(names(), (std::vector<std::string>{"f", "fresh"}));
}

// The side file is named in the failure; this call's own, "f.saving." and
// six random letters and digits.
MATCHER_P(isSideFileOf, path, "") {
    // ".saving." is 8 characters, and the six random ones make 14 beyond the path. Each of the
    // last six must be a letter or a digit.
    return arg.size() == path.size() + 14 && arg.starts_with(path + ".saving.") &&
           std::all_of(arg.end() - 6, arg.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Each failed step leaves the old file as it was and names itself; a side
// file of this call is removed, a folder in the target's place is not.
TEST_F(FileUtils, replaceFileKeepsTheOldFileWholeWhenAStepFails) {
    // The 4000 old bytes fit under the 4096-byte limit, but 5000 new ones do not. So the side file
    // is created, and writing to it fails with EFBIG.
    write("f", std::string(4000, 'o'));
    {
        const FileSizeLimit fullAt(4096);
        const std::optional<FileWriteFailure> failed = replaceFile(at("f"), std::string(5000, 'n'));
        ASSERT_TRUE(failed.has_value());
        EXPECT_STREQ(failed->step, "cannot write ");
        EXPECT_THAT(failed->sideFile, isSideFileOf(at("f")));
        EXPECT_EQ(failed->error, EFBIG);
    }
    EXPECT_EQ(read("f"), std::string(4000, 'o'));
    // The side file of the failed call was removed, leaving only f.
    EXPECT_EQ(names(), std::vector<std::string>{"f"});

    std::optional<FileWriteFailure> failed;
    {
        // While `used` lives, the side file cannot be opened, which shows as EMFILE. f is read
        // only after the scope ends, since reading needs a handle too.
        const NoNewHandles used;
        failed = replaceFile(at("f"), "n");
    }
    ASSERT_TRUE(failed.has_value());
    EXPECT_STREQ(failed->step, "cannot create ");
    EXPECT_THAT(failed->sideFile, isSideFileOf(at("f")));
    EXPECT_EQ(failed->error, EMFILE);
    EXPECT_EQ(read("f"), std::string(4000, 'o'));

    // A missing parent folder fails at creation with ENOENT, and the side file is still named
    // after the full target path.
    failed = replaceFile(at("gone/f"), "n");
    ASSERT_TRUE(failed.has_value());
    EXPECT_STREQ(failed->step, "cannot create ");
    EXPECT_THAT(failed->sideFile, isSideFileOf(at("gone/f")));
    EXPECT_EQ(failed->error, ENOENT);

    // A non-empty folder in the target's place lets the side file be written but not renamed over
    // it. The folder and its contents stay, and the side file is removed, leaving only d and f.
    createDirectories(at("d/inside"));
    failed = replaceFile(at("d"), "n");
    ASSERT_TRUE(failed.has_value());
    EXPECT_STREQ(failed->step, "cannot replace it with ");
    EXPECT_THAT(failed->sideFile, isSideFileOf(at("d")));
    EXPECT_TRUE(isDirectory(at("d/inside")));
    EXPECT_EQ(names(), (std::vector<std::string>{"d", "f"}));
    EXPECT_EQ(read("f"), std::string(4000, 'o'));
}

// The file keeps who may read it: a private file must not become readable
// by everyone because it was saved, whatever the umask.
TEST_F(FileUtils, replaceFileKeepsTheOldFilesPermissions) {
    // With umask 022 a mode taken from the umask would differ from 0640 or 0444, so these cases
    // show the old mode is carried over. Without an old file the result is 0600. The old umask is
    // restored at the end.
    const mode_t oldMask = ::umask(022);
    const struct {
        std::optional<mode_t> before;
        mode_t after;
    } cases[] = {
        {0600, 0600},
        {0640, 0640},
        {0444, 0444},
        {std::nullopt, 0600},
    };
    for (const auto& c : cases) {
        const std::string path = at("f");
        // Clears the previous case's file, so the nullopt case really starts without one; the
        // false result for a missing path is ignored.
        removePath(path);
        if (c.before) {
            write("f", "old");
            // Mode 0444 forbids writing to the old file, and the replace must still succeed,
            // because it writes a new file and renames it.
            ASSERT_EQ(::chmod(path.c_str(), *c.before), 0);
        }
        EXPECT_FALSE(replaceFile(path, "new").has_value());
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after)
            << std::oct << "0" << (st.st_mode & 07777) << " after 0" << (c.before ? *c.before : 0);
        EXPECT_EQ(read("f"), "new");
    }
    ::umask(oldMask);
}

// Someone who may write to the folder plants links where the side file
// might go; the save must neither write through one nor turn the file into
// one.
TEST_F(FileUtils, replaceFileFollowsNoLinkPlantedBesideIt) {
    write("victim", "precious");
    write("f", "old");
    // This name ends in the process id, covering a side file named by process rather than by
    // random characters.
    const std::string byProcess = "f.saving." + std::to_string(::getpid());
    const std::string planted[] = {"f.saving", "f.saving.0", "f.saving.1", "f.saving.tmp",
                                   "f.tmp",    "f~",         byProcess};
    for (const std::string& name : planted) {
        ASSERT_EQ(::symlink(at("victim").c_str(), at(name).c_str()), 0) << name;
    }
    // A dangling link and a folder under other side-file-like names check that the save neither
    // creates the link's target nor stops at the folder.
    ASSERT_EQ(::symlink(at("elsewhere").c_str(), at("f.saving.new").c_str()), 0);
    createDirectories(at("f.saving.dir"));

    EXPECT_FALSE(replaceFile(at("f"), "new").has_value());

    EXPECT_EQ(read("victim"), "precious");
    EXPECT_FALSE(std::filesystem::exists(at("elsewhere")));
    for (const std::string& name : planted) {
        EXPECT_TRUE(std::filesystem::is_symlink(at(name))) << name;
    }
    // symlink_status looks at f itself, so f must be a regular file, not a link that read() would
    // follow to victim.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(at("f"))));
    EXPECT_EQ(read("f"), "new");
    // Seven links plus four entries make 11, so no side file of the save is left.
    EXPECT_EQ(names().size(), std::size(planted) + 4);  // f, victim, f.saving.new, f.saving.dir
}

TEST_F(FileUtils, replaceFileFromTwoThreadsOnOnePathEndsWithOneWholeContent) {
    const std::string path = at("f");
    // Each content is one repeated letter, so a file built from parts of both saves matches
    // neither.
    const std::string contents[] = {std::string(256 * 1024, 'a'), std::string(256 * 1024, 'b')};
    std::atomic<int> failures{0};
    std::atomic<int> ready{0};
    const auto save = [&](const std::string& bytes) {
        // Both start together, so that their saves overlap.
        ++ready;
        while (ready.load() < 2) {
            std::this_thread::yield();
        }
        for (int n = 0; n < 50; ++n) {
            // An engaged optional describes a failure, so every true result counts as one.
            if (replaceFile(path, bytes)) {
                ++failures;
            }
        }
    };
    // std::cref passes each thread a reference to the array element rather than a copy of 256 KiB.
    std::thread first(save, std::cref(contents[0]));
    std::thread second(save, std::cref(contents[1]));
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    const std::string after = read("f");
    EXPECT_TRUE(after == contents[0] || after == contents[1]) << after.size() << " bytes";
    // After 100 overlapping saves, no side file from either thread remains.
    EXPECT_EQ(names(), std::vector<std::string>{"f"});
}

// One disk-step notification. The file's bytes are copied when it arrives, so later writes cannot
// change what the test sees.
struct SeenStep {
    platform::DiskStep step;
    std::string path;
    std::string bytes;  // what the file at path held then
};
// Global because recordStep has no other way to reach the test; each test that uses it clears it
// first.
std::vector<SeenStep> seenSteps;

// If the path cannot be opened, the recorded bytes are empty rather than an error.
void recordStep(platform::DiskStep step, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    seenSteps.push_back({step, path, {std::istreambuf_iterator<char>(in), {}}});
}

// Without the sync a crash soon after the rename can leave the name on an
// empty file: the bytes must reach the disk first, the new name after.
TEST_F(FileUtils, replaceFileSyncsTheBytesBeforeTheRenameAndTheFolderAfter) {
    write("f", "old");
    seenSteps.clear();
    platform::watchDiskSteps(recordStep);
    const bool replaced = !replaceFile(at("f"), "new bytes").has_value();
    std::optional<FileWriteFailure> failed;
    std::vector<SeenStep> failedSteps;
    {
        const FileSizeLimit fullAt(4096);
        // The swap gathers the failing call's steps in failedSteps. The second swap puts the
        // successful call's steps back into seenSteps.
        seenSteps.swap(failedSteps);
        failed = replaceFile(at("f"), std::string(5000, 'n'));
        seenSteps.swap(failedSteps);
    }
    // Unhooked before any expectation, so a failing ASSERT cannot leave the callback installed for
    // later tests.
    platform::watchDiskSteps(nullptr);

    EXPECT_TRUE(replaced);
    // Exactly three steps, in this order: the side file is synced while it already holds the new
    // bytes, then renamed onto f, then the folder is synced, reported under f's path.
    ASSERT_EQ(seenSteps.size(), 3U);
    EXPECT_EQ(seenSteps[0].step, platform::DiskStep::FileSynced);
    EXPECT_THAT(seenSteps[0].path, isSideFileOf(at("f")));
    EXPECT_EQ(seenSteps[0].bytes, "new bytes");
    EXPECT_EQ(seenSteps[1].step, platform::DiskStep::Renamed);
    EXPECT_EQ(seenSteps[1].path, at("f"));
    EXPECT_EQ(seenSteps[2].step, platform::DiskStep::FolderSynced);
    EXPECT_EQ(seenSteps[2].path, at("f"));
    EXPECT_TRUE(failed.has_value());
    // The write that fails with EFBIG reaches no step: nothing is synced or renamed.
    EXPECT_TRUE(failedSteps.empty());
    EXPECT_EQ(read("f"), "new bytes");
}

TEST_F(FileUtils, saveFilePrintsOneLineWithTheBaseNames) {
    // The name starts with a dot and holds two more, so the expected message escapes every dot and
    // carries only base names, not the temp folder path.
    write(".Ann.bagcfg", "old");
    std::string printed;
    bool saved = true;
    {
        const FileSizeLimit fullAt(4096);
        testing::internal::CaptureStderr();
        saved = saveFile(at(".Ann.bagcfg"), std::string(5000, 'n'));
        printed = testing::internal::GetCapturedStderr();
    }
    EXPECT_FALSE(saved);
    // One line: the target's base name, the failing step, the side file's base name with its six
    // random characters, and strerror of EFBIG.
    EXPECT_THAT(printed, testing::MatchesRegex("error writing file \\.Ann\\.bagcfg: cannot write "
                                               "\\.Ann\\.bagcfg\\.saving\\.[A-Za-z0-9]{6}: " +
                                               std::string(std::strerror(EFBIG)) + "\n"));
    EXPECT_EQ(read(".Ann.bagcfg"), "old");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(saveFile(at(".Ann.bagcfg"), "new"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read(".Ann.bagcfg"), "new");
    EXPECT_EQ(names(), std::vector<std::string>{".Ann.bagcfg"});
}

// Names are appended after "kept", without "." and "..". Only the appended part is sorted, and a
// missing or empty folder adds nothing, leaving three names.
TEST_F(FileUtils, listDirectoryAppendsNamesWithoutDots) {
    createDirectories(at("list/sub"));
    write("list/one", "1");
    std::vector<std::string> names = {"kept"};
    listDirectory(at("list"), names);
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "one", "sub"}));
    listDirectory(at("missing"), names);
    listDirectory(at("list/sub"), names);
    EXPECT_EQ(names.size(), 3U);
}

TEST_F(FileUtils, listDirectoryOfAnEmptyNameListsTheWorkingFolder) {
    write("here", "x");
    // at("") is the temp folder itself, made the working folder for this scope.
    const ScopedWorkingDir cwd(at(""));
    std::vector<std::string> names;
    listDirectory("", names);
    EXPECT_EQ(names, (std::vector<std::string>{"here"}));
}

using AppDataFolder = AppDataTest;

// The first call creates the folder with mode 0700. A later call returns the same path and keeps
// what was put inside.
TEST_F(AppDataFolder, isCreatedPrivateUnderTheUserDataFolder) {
    const std::string path = appDataPath();
    EXPECT_EQ(path, dataHome() + "/emberquill/");
    EXPECT_TRUE(isDirectory(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700U);
    std::ofstream(path + "marker") << "x";
    EXPECT_EQ(appDataPath(), path);
    EXPECT_TRUE(isFile(path + "marker"));
}

TEST_F(AppDataFolder, fallsBackToHomeWithoutXdgDataHome) {
    // With XDG_DATA_HOME unset, the folder is built under HOME's .local/share, and HOME points at
    // dataHome().
    const ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    const ScopedEnv home("HOME", dataHome().c_str());
    EXPECT_EQ(appDataPath(), dataHome() + "/.local/share/emberquill/");
    EXPECT_TRUE(isDirectory(dataHome() + "/.local/share/emberquill"));
}

// Linux keeps only the low eight bits of an exit code: 525 arrives as 13.
TEST(AppDataFolderDeathTest, noUserDataFolderEndsTheProcess) {
    // The threadsafe style runs the test binary again for the child instead of only forking, which
    // copes with threads already running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    const ScopedEnv noHome("HOME", nullptr);
    // With neither variable set there is no base folder: the child must exit with code 13 and
    // print the message at the end of its error output.
    EXPECT_EXIT((void)appDataPath(), ::testing::ExitedWithCode(525 & 0xFF),
                "error getting app data path$");
}

}  // namespace
