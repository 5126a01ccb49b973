/*
 * Tests an exclusive lock on a file path. The first InstanceLock on a path owns it. A later one on
 * the same path, whether in this process or a forked one, reports heldElsewhere, and release lets
 * a third lock take it. A table of broken folder setups checks the lock that can be neither taken
 * nor found held. Its failure() text, read back from a child process over a pipe, must equal
 * strerror of the expected errno. Locks that are owned or held elsewhere report an empty failure.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/common/temp_dir.h"

namespace {

TEST(InstanceLock, secondHolderFindsItTakenUntilReleased) {
    TempDir dir;
    const std::string path = dir.file("Emberquill.lock");
    platform::InstanceLock first(path);
    EXPECT_TRUE(first.owned());
    EXPECT_FALSE(first.heldElsewhere());
    {
        // The inner scope destroys second before first is checked again, proving that a failed
        // attempt neither releases nor weakens first's hold.
        const platform::InstanceLock second(path);
        EXPECT_FALSE(second.owned());
        EXPECT_TRUE(second.heldElsewhere());
    }
    EXPECT_TRUE(first.owned());  // the second one's failure does not disturb it
    // After release the path is free again, so a fresh lock on it must become the owner.
    first.release();
    const platform::InstanceLock third(path);
    EXPECT_TRUE(third.owned());
}

TEST(InstanceLock, anotherProcessSeesTheLock) {
    TempDir dir;
    const std::string path = dir.file("Emberquill.lock");
    const platform::InstanceLock mine(path);
    ASSERT_TRUE(mine.owned());
    // The forked child looks at the lock from a separate process and answers only through its exit
    // code: 0 when it sees the lock held and not owned.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ends with _exit, which skips atexit handlers and the gtest teardown inherited from
    // the parent.
    if (child == 0) {
        const platform::InstanceLock theirs(path);
        ::_exit(theirs.heldElsewhere() && !theirs.owned() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// One failure setup: a test name, a function that spoils the temp folder and returns the path to
// lock, and the errno whose strerror text failure() must equal.
struct LockFailureCase {
    const char* name;
    // Makes the folder unusable for the lock; returns the lock path to try.
    std::string (*arrange)(const TempDir& dir);
    int error;
};

const LockFailureCase kLockFailureCases[] = {
    {"missingFolder", [](const TempDir& dir) { return dir.file("missing/folder/Emberquill.lock"); },
     ENOENT},
    {"dataPathIsAFile",
     [](const TempDir& dir) {
         // A plain file is written where a folder is expected, so the lock path runs through a
         // file and opening it gives ENOTDIR.
         std::ofstream(dir.file("emberquill")) << "not a folder";
         return dir.file("emberquill/Emberquill.lock");
     },
     ENOTDIR},
    {"lockPathIsAFolder",
     [](const TempDir& dir) {
         // A folder sits at the lock path itself, so it cannot be opened as the lock file.
         std::filesystem::create_directory(dir.file("Emberquill.lock"));
         return dir.file("Emberquill.lock");
     },
     EISDIR},
    {"readOnlyFolder",
     [](const TempDir& dir) {
         ::chmod(dir.path().c_str(), 0555);
         // The folder was just made read-and-enter only (0555), so creating the lock file inside
         // it is refused with EACCES.
         return dir.file("Emberquill.lock");
     },
     EACCES},
};

class LockFailure : public ::testing::TestWithParam<LockFailureCase> {};

// The lock is tried in a child process that, when the tests run as root
// (who may write anywhere), gives up root first, so a read-only folder
// refuses it as it refuses a user.
TEST_P(LockFailure, isNeitherOwnedNorHeldElsewhereAndSaysWhy) {
    // The folder is opened to 0755 before arranging, so a child that has dropped root can still
    // enter it and meets only the refusal the case sets up.
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string path = GetParam().arrange(dir);
    // The child writes "owned " and "held " when those states are set, followed by the failure
    // text. Any wrong state therefore shows up in the compared string.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Group is dropped before user, because once the uid is no longer root setgid would be
        // refused; exit code 2 marks a failed drop.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);
        }
        const platform::InstanceLock lock(path);
        const std::string seen = std::string(lock.owned() ? "owned " : "") +
                                 (lock.heldElsewhere() ? "held " : "") + lock.failure();
        ::_exit(::write(pipeEnds[1], seen.data(), seen.size()) ==
                        static_cast<ssize_t>(seen.size())
                    ? 0
                    : 1);
    }
    ::close(pipeEnds[1]);
    // The buffer is zero-filled and read with one byte spare. The parent's write end is already
    // closed, so read returns at the child's exit even if nothing was written.
    char buffer[256] = {};
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer - 1);
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit code 0 means the child ran and wrote its whole string; 1 points at a short write, 2 at
    // the root drop.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A failed read (-1) is clamped to an empty string rather than used as a length.
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0),
              std::strerror(GetParam().error));
    ::chmod(dir.path().c_str(), 0700);
}

// Each instance is named from the case's name field, for example
// Platform/LockFailure/readOnlyFolder.
INSTANTIATE_TEST_SUITE_P(Platform, LockFailure, ::testing::ValuesIn(kLockFailureCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(InstanceLock, takenOrHeldLocksReportNoFailure) {
    TempDir dir;
    const platform::InstanceLock first(dir.file("Emberquill.lock"));
    const platform::InstanceLock second(dir.file("Emberquill.lock"));
    EXPECT_TRUE(first.owned());
    EXPECT_TRUE(second.heldElsewhere());
    // failure() text belongs only to the third state, a lock neither owned nor held; these two
    // report it empty.
    EXPECT_EQ(first.failure(), "");
    EXPECT_EQ(second.failure(), "");
}

}  // namespace
