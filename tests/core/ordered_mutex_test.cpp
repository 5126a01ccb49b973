/*
 * Tests OrderedMutex's rank checking, with checking turned on in SetUp and the previous setting
 * restored in TearDown. Locks taken in rank order pass, even when they are released out of order.
 * Taking an earlier-ranked lock under a later one, or a second lock of the same rank, aborts with
 * a message naming both mutexes.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "core/ordered_mutex.h"

namespace {

class OrderedMutexTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The setting is process-wide, so it is saved here to leave it as each test found it.
        wasChecking = lockOrderChecking();
        setLockOrderChecking(true);
    }
    void TearDown() override { setLockOrderChecking(wasChecking); }

    bool wasChecking = false;
    OrderedMutex gameState{LockRank::GameState, "gameStateMutex"};
    OrderedMutex queue{LockRank::Queue, "queue"};
    // A second Queue-rank mutex, for the equal-rank case.
    OrderedMutex otherQueue{LockRank::Queue, "other queue"};
    OrderedMutex resend{LockRank::Resend, "resendMutex"};
    OrderedMutex socket{LockRank::Socket, "socketMutex"};
};

TEST_F(OrderedMutexTest, locksInRankOrderPass) {
    {
        const std::lock_guard<OrderedMutex> a(gameState);
        const std::lock_guard<OrderedMutex> b(queue);
        const std::lock_guard<OrderedMutex> c(resend);
        const std::lock_guard<OrderedMutex> d(socket);
    }
    // Released out of order, then taken again from the bottom.
    gameState.lock();
    // resend ranks after gameState, so this passes; once both are released, nothing is held and
    // queue can be taken again.
    resend.lock();
    gameState.unlock();
    resend.unlock();
    const std::lock_guard<OrderedMutex> again(queue);
    SUCCEED();
}

using OrderedMutexDeathTest = OrderedMutexTest;

TEST_F(OrderedMutexDeathTest, anEarlierLockUnderALaterOneAbortsNamingBoth) {
    // The threadsafe style re-runs the test binary for the dying child instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const std::lock_guard<OrderedMutex> a(resend);
            const std::lock_guard<OrderedMutex> b(gameState);
        },
        "lock order: gameStateMutex taken while holding resendMutex");
    // Equal rank aborts too: each new lock must rank strictly after every lock already held.
    EXPECT_DEATH(
        {
            const std::lock_guard<OrderedMutex> a(queue);
            const std::lock_guard<OrderedMutex> b(otherQueue);
        },
        "lock order: other queue taken while holding queue");
}

}  // namespace
