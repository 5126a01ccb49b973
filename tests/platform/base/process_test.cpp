/*
 * Checks runShellCommand, which returns a status and collects a command's standard output into a
 * string. Also checks the pause helpers that print a prompt and, for pauseAndExit, end the process
 * with a given code.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>

namespace {

TEST(ShellCommand, gathersTheWholeOutput) {
    std::string output;
    // Output of two printf calls, the second without a newline, must arrive joined and unchanged;
    // the 10000-byte case checks that long output is gathered whole.
    EXPECT_EQ(platform::runShellCommand("printf 'a\\nb\\n'; printf 'c'", output),
              platform::CommandStatus::Ok);
    EXPECT_EQ(output, "a\nb\nc");
    std::string longOutput;
    EXPECT_EQ(platform::runShellCommand("head -c 10000 /dev/zero | tr '\\0' x", longOutput),
              platform::CommandStatus::Ok);
    EXPECT_EQ(longOutput, std::string(10000, 'x'));
}

TEST(ShellCommand, silentCommandGivesNothing) {
    std::string output;
    // A non-zero exit status still reports Ok, so the status speaks to running the command, not to
    // its exit code.
    EXPECT_EQ(platform::runShellCommand("exit 3", output), platform::CommandStatus::Ok);
    EXPECT_EQ(output, "");
}

TEST(Pause, promptsButDoesNotWaitWithoutATerminal) {
    if (::isatty(STDIN_FILENO) != 0) {
        GTEST_SKIP() << "standard input is a terminal";
    }
    testing::internal::CaptureStdout();
    platform::pauseForUser();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Press Enter to continue\n");
}

TEST(PauseDeathTest, exitsWithTheGivenCode) {
    // The threadsafe style re-executes the test binary for the death test instead of forking the
    // running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(platform::pauseAndExit(42), ::testing::ExitedWithCode(42), "");
}

}  // namespace
