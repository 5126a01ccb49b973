/*
 * Death tests for which process removes the private data folder, each run once per ending in
 * kEndings. The fast style forks a child that shares its parent's folder and must leave it. The
 * threadsafe style re-executes the binary, so the child makes its own folder and must remove it
 * when it ends.
 */
#include "support/common/private_data_home.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The ways a death test's child ends: exit() runs the static destructors,
// exitTestProcess() skips them as _Exit does.
struct Ending {
    const char* name;
    void (*end)(int code);
};

const Ending kEndings[] = {
    {"exit", [](int code) { std::exit(code); }},
    {"exitTestProcess", [](int code) { exitTestProcess(code); }},
};

class PrivateDataHomeDeathTest : public ::testing::TestWithParam<Ending> {};

// The folder a child printed as "home=<path>" on its error stream.
std::string printedHome(const std::string& output) {
    const size_t start = output.find("home=");
    if (start == std::string::npos) {
        return "";
    }
    const size_t end = output.find('\n', start);
    // Takes the text after "home=" up to the newline, or to the end when there is none: "x
    // home=/t/a\n" gives start 2, end 11, length 11 - 2 - 5 = 4, so "/t/a".
    return output.substr(start + 5, end == std::string::npos ? end : end - start - 5);
}

TEST_P(PrivateDataHomeDeathTest, aForkedChildLeavesItsParentsFolder) {
    // The fast style forks without re-executing, so the child inherits the parent's Home, whose
    // owner is the parent's pid.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string home = usePrivateDataHome();
    ASSERT_FALSE(home.empty());
    EXPECT_EXIT(GetParam().end(3), ::testing::ExitedWithCode(3), "");
    // The folder survives: even when the child's exit() ran ~Home, removeIfOwn saw a pid other
    // than owner.
    EXPECT_TRUE(std::filesystem::is_directory(home));
}

TEST_P(PrivateDataHomeDeathTest, aReexecutedChildRemovesTheFolderItMade) {
    // The threadsafe style re-executes the binary, so the child builds its own Home with its own
    // pid as owner.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string output;
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "home=%s\n", usePrivateDataHome().c_str());
            GetParam().end(3);
        },
        ::testing::ExitedWithCode(3), ::testing::Truly([&output](const std::string& text) {
            // Keeps the child's standard error for printedHome and always matches, so only the
            // exit code decides the death test.
            output = text;
            return true;
        }));
    const std::string childHome = printedHome(output);
    ASSERT_FALSE(childHome.empty()) << output;
    EXPECT_NE(childHome, usePrivateDataHome());
    // The child's folder is gone whichever way it ended: exit() runs ~Home, and exitTestProcess
    // calls removeIfOwn directly.
    EXPECT_FALSE(std::filesystem::exists(childHome));
    EXPECT_TRUE(std::filesystem::is_directory(usePrivateDataHome()));
}

INSTANTIATE_TEST_SUITE_P(Support, PrivateDataHomeDeathTest, ::testing::ValuesIn(kEndings),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
