#include "core/file_utils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "core/file_size_limit.h"
#include "packkit/pack_writer.h"
#include "platform/files.h"
#include "support/common/app_data_test.h"
#include "support/common/temp_dir.h"

namespace {

class FileUtils : public ::testing::Test {
protected:
    [[nodiscard]] std::string at(const std::string& name) const { return dir_.file(name); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(at(name), std::ios::binary) << text;
    }
    [[nodiscard]] std::string read(const std::string& name) const {
        const auto bytes = readFileBytes(at(name));
        return {bytes.begin(), bytes.end()};
    }
    void setWriteTime(const std::string& name, uint64_t units) const {
        ASSERT_TRUE(platform::writeFileTimes(at(name), {units, units}));
    }

private:
    TempDir dir_;
};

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

TEST_F(FileUtils, createDirectoriesFailsOnFilesAndEmptyPaths) {
    createDirectories(at("a"));
    write("a/b", "file");
    EXPECT_FALSE(createDirectories(at("a/b/c")));
    EXPECT_FALSE(isDirectory(at("a/b/c")));
    EXPECT_FALSE(createDirectories(at("a/b")));
    EXPECT_TRUE(isFile(at("a/b")));
    EXPECT_FALSE(createDirectories(""));
}

TEST_F(FileUtils, createDirectoriesSplitsOnlyAtSlashes) {
    EXPECT_TRUE(createDirectories(at("C:\\ProgramData/emberquill/")));
    EXPECT_TRUE(isDirectory(at("C:\\ProgramData")));
    EXPECT_TRUE(isDirectory(at("C:\\ProgramData/emberquill")));
}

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

TEST_F(FileUtils, copyFileFromAMissingSourceLeavesNoTarget) {
    EXPECT_FALSE(copyFile(at("missing"), at("dst")));
    EXPECT_FALSE(isFile(at("dst")));
    createDirectories(at("folder"));
    EXPECT_FALSE(copyFile(at("folder"), at("dst")));
    EXPECT_FALSE(isFile(at("dst")));
    write("src", "x");
    EXPECT_FALSE(copyFile(at("src"), at("folder")));
}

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
    EXPECT_TRUE(copyModifiedTime(at("src"), at("dst")));
    platform::FileTimes times;
    ASSERT_TRUE(platform::readFileTimes(at("dst"), times));
    EXPECT_EQ(times.accessTime, 15'000'000'000'000'001ULL);
    EXPECT_EQ(times.writeTime, 15'000'000'000'123'457ULL);
    EXPECT_FALSE(isNewerThan(at("src"), at("dst")));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(copyModifiedTime(at("src"), at("missing")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(FileUtils, sizeAndChecksum) {
    write("empty", "");
    write("five", "\x01\x02\x03\x04\x05");
    testing::internal::CaptureStderr();
    EXPECT_EQ(fileSizeAndChecksum(at("empty")), std::make_pair(uint64_t{0}, uint64_t{0}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fileSizeAndChecksum(at("five")),
              std::make_pair(uint64_t{5}, uint64_t{0x01020304} + 0x05000000));
    testing::internal::CaptureStderr();
    EXPECT_EQ(fileSizeAndChecksum(at("missing")), std::make_pair(uint64_t{0}, uint64_t{0}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error calling stat on " + at("missing") + "\n");
}

TEST_F(FileUtils, replaceFileWritesTheWholeFileAndLeavesNoSideFile) {
    write("f", "old text");
    EXPECT_FALSE(replaceFile(at("f"), std::string("new\0bytes", 9)).has_value());
    EXPECT_EQ(read("f"), std::string("new\0bytes", 9));
    EXPECT_FALSE(replaceFile(at("fresh"), "").has_value());
    EXPECT_TRUE(isFile(at("fresh")));
    EXPECT_FALSE(isFile(at("f.saving")));
    EXPECT_FALSE(isFile(at("fresh.saving")));
}

// Each failed step leaves the old file as it was and names itself; a side
// file of this call is removed, a folder that holds its name is not.
TEST_F(FileUtils, replaceFileKeepsTheOldFileWholeWhenAStepFails) {
    write("f", std::string(4000, 'o'));
    {
        const FileSizeLimit fullAt(4096);
        const std::optional<FileWriteFailure> failed = replaceFile(at("f"), std::string(5000, 'n'));
        ASSERT_TRUE(failed.has_value());
        EXPECT_STREQ(failed->step, "cannot write ");
        EXPECT_EQ(failed->sideFile, at("f.saving"));
        EXPECT_EQ(failed->error, EFBIG);
    }
    EXPECT_EQ(read("f"), std::string(4000, 'o'));
    EXPECT_FALSE(isFile(at("f.saving")));

    createDirectories(at("f.saving"));
    std::optional<FileWriteFailure> failed = replaceFile(at("f"), "n");
    ASSERT_TRUE(failed.has_value());
    EXPECT_STREQ(failed->step, "cannot create ");
    EXPECT_EQ(failed->error, EISDIR);
    EXPECT_TRUE(isDirectory(at("f.saving")));
    removePath(at("f.saving"));

    createDirectories(at("d/inside"));
    failed = replaceFile(at("d"), "n");
    ASSERT_TRUE(failed.has_value());
    EXPECT_STREQ(failed->step, "cannot replace it with ");
    EXPECT_TRUE(isDirectory(at("d/inside")));
    EXPECT_FALSE(isFile(at("d.saving")));
    EXPECT_EQ(read("f"), std::string(4000, 'o'));
}

TEST_F(FileUtils, saveFilePrintsOneLineWithTheBaseNames) {
    write(".Ann.bagcfg", "old");
    createDirectories(at(".Ann.bagcfg.saving"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(saveFile(at(".Ann.bagcfg"), "new"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("error writing file .Ann.bagcfg: cannot create .Ann.bagcfg.saving: ") +
                  std::strerror(EISDIR) + "\n");
    EXPECT_EQ(read(".Ann.bagcfg"), "old");
    removePath(at(".Ann.bagcfg.saving"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(saveFile(at(".Ann.bagcfg"), "new"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read(".Ann.bagcfg"), "new");
}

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
    const ScopedWorkingDir cwd(at(""));
    std::vector<std::string> names;
    listDirectory("", names);
    EXPECT_EQ(names, (std::vector<std::string>{"here"}));
}

using AppDataFolder = AppDataTest;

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
    const ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    const ScopedEnv home("HOME", dataHome().c_str());
    EXPECT_EQ(appDataPath(), dataHome() + "/.local/share/emberquill/");
    EXPECT_TRUE(isDirectory(dataHome() + "/.local/share/emberquill"));
}

// Linux keeps only the low eight bits of an exit code: 525 arrives as 13.
TEST(AppDataFolderDeathTest, noUserDataFolderEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    const ScopedEnv noHome("HOME", nullptr);
    EXPECT_EXIT((void)appDataPath(), ::testing::ExitedWithCode(525 & 0xFF),
                "error getting app data path$");
}

}  // namespace
