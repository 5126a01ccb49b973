#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "support/common/temp_dir.h"

namespace {

TEST(InstanceLock, secondHolderFindsItTakenUntilReleased) {
    TempDir dir;
    const std::string path = dir.file("Emberquill.lock");
    platform::InstanceLock first(path);
    EXPECT_TRUE(first.owned());
    EXPECT_FALSE(first.heldElsewhere());
    {
        const platform::InstanceLock second(path);
        EXPECT_FALSE(second.owned());
        EXPECT_TRUE(second.heldElsewhere());
    }
    EXPECT_TRUE(first.owned());  // the second one's failure does not disturb it
    first.release();
    const platform::InstanceLock third(path);
    EXPECT_TRUE(third.owned());
}

TEST(InstanceLock, anotherProcessSeesTheLock) {
    TempDir dir;
    const std::string path = dir.file("Emberquill.lock");
    const platform::InstanceLock mine(path);
    ASSERT_TRUE(mine.owned());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const platform::InstanceLock theirs(path);
        ::_exit(theirs.heldElsewhere() && !theirs.owned() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(InstanceLock, unusableLockFileIsNeitherOwnedNorHeldElsewhere) {
    TempDir dir;
    const platform::InstanceLock lock(dir.file("missing/folder/Emberquill.lock"));
    EXPECT_FALSE(lock.owned());
    EXPECT_FALSE(lock.heldElsewhere());
}

}  // namespace
