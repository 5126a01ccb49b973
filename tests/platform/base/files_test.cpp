#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

#include "platform/perf_counter.h"
#include "support/common/temp_dir.h"

namespace {

TEST(PlatformFiles, timesRoundTripInHundredNanosecondUnits) {
    TempDir dir;
    std::ofstream(dir.file("f")) << "x";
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
    EXPECT_EQ(st.st_mode & 0777, 0700U);
    EXPECT_FALSE(platform::makeDirectory(dir.file("d")));
    EXPECT_FALSE(platform::makeDirectory(dir.file("x/y")));
}

TEST(PlatformFiles, userDataRootFollowsXdgThenHome) {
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

TEST(PlatformClock, counterIsMonotonicInNanoseconds) {
    EXPECT_EQ(platform::perfFrequency(), 1'000'000'000U);
    const uint64_t a = platform::perfCounter();
    const uint64_t b = platform::perfCounter();
    EXPECT_LE(a, b);
}

}  // namespace
