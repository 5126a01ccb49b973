/*
 * Tests MainThreadMailbox, where each owner pointer has a current run. beginRun starts a new run
 * and ends that owner's previous one, post queues a job only for a live run, and drain runs the
 * queued jobs of live runs in posting order on the calling thread. The tests cover ordering under
 * a concurrent poster, dropping of queued jobs when a run ends, jobs that post or end runs during
 * a drain, drain limits and discardAll.
 */
#include "gfx/main_thread_mailbox.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Mailbox, keepsTheOrderOfTenThousandPostsFromAWorker) {
    MainThreadMailbox mailbox;
    int owner = 0;
    const MainThreadMailbox::Run run = mailbox.beginRun(&owner);
    std::vector<int> seen;
    constexpr int kPosts = 10000;
    std::thread worker([&] {
        for (int i = 0; i < kPosts; ++i) {
            // The jobs run only inside drain on the main thread, so only that thread writes seen;
            // the worker just posts.
            EXPECT_TRUE(mailbox.post(&owner, run, [&seen, i] { seen.push_back(i); }));
        }
    });
    // Drained while the worker still posts, as the run loop does.
    while (seen.size() < kPosts) {
        mailbox.drain();
        std::this_thread::yield();
    }
    worker.join();
    ASSERT_EQ(seen.size(), static_cast<size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) {
        ASSERT_EQ(seen[i], i) << "out of order at " << i;
    }
}

TEST(Mailbox, dropsTheJobsOfAnEndedRunEvenWhenAlreadyQueued) {
    MainThreadMailbox mailbox;
    int login = 0;
    int selection = 0;
    std::vector<std::string> ran;
    const auto first = mailbox.beginRun(&login);
    const auto other = mailbox.beginRun(&selection);
    EXPECT_TRUE(mailbox.post(&login, first, [&] { ran.push_back("success of the first attempt"); }));
    EXPECT_TRUE(mailbox.post(&selection, other, [&] { ran.push_back("selection"); }));
    // A new attempt ends the first: its queued success must not run, and
    // the other owner's run is untouched.
    const auto second = mailbox.beginRun(&login);
    // A post with the ended run's token is refused.
    EXPECT_FALSE(mailbox.post(&login, first, [&] { ran.push_back("late post of the first"); }));
    EXPECT_TRUE(mailbox.post(&login, second, [&] { ran.push_back("second"); }));
    // Only two jobs run: the first attempt's queued success is dropped.
    EXPECT_EQ(mailbox.drain(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"selection", "second"}));

    mailbox.endRun(&login);
    EXPECT_FALSE(mailbox.isLive(&login, second));
    EXPECT_FALSE(mailbox.post(&login, second, [&] { ran.push_back("after cancel"); }));
    EXPECT_EQ(mailbox.drain(), 0u);
}

TEST(Mailbox, aJobThatEndsItsRunStopsTheRestAndNewPostsWaitForTheNextDrain) {
    MainThreadMailbox mailbox;
    int owner = 0;
    std::vector<int> ran;
    const auto run = mailbox.beginRun(&owner);
    mailbox.post(&owner, run, [&] {
        ran.push_back(1);
        // Posted during the drain, so this drain does not run it.
        mailbox.post(&owner, run, [&] { ran.push_back(3); });
    });
    mailbox.post(&owner, run, [&] {
        ran.push_back(2);
        // Ending the run in the middle of the drain keeps job 99 from running.
        mailbox.endRun(&owner);
    });
    mailbox.post(&owner, run, [&] { ran.push_back(99); });
    EXPECT_EQ(mailbox.drain(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // The job posted during the drain belonged to the run that ended.
    EXPECT_EQ(mailbox.drain(), 0u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(Mailbox, drainsAtMostTheJobsAskedForOldestFirst) {
    MainThreadMailbox mailbox;
    int owner = 0;
    const auto run = mailbox.beginRun(&owner);
    std::vector<int> ran;
    for (int i = 0; i < 3; ++i) {
        mailbox.post(&owner, run, [&ran, i] { ran.push_back(i); });
    }
    // drain(n) runs at most n jobs and leaves the rest queued.
    EXPECT_EQ(mailbox.drain(1), 1u);
    EXPECT_EQ(ran, (std::vector<int>{0}));
    EXPECT_EQ(mailbox.queued(), 2u);
    EXPECT_EQ(mailbox.drain(5), 2u);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST(Mailbox, discardAllDropsEverythingAndEndsEveryRun) {
    MainThreadMailbox mailbox;
    int owner = 0;
    const auto run = mailbox.beginRun(&owner);
    bool ran = false;
    mailbox.post(&owner, run, [&] { ran = true; });
    EXPECT_EQ(mailbox.queued(), 1u);
    mailbox.discardAll();
    EXPECT_EQ(mailbox.queued(), 0u);
    // The run token from before discardAll is no longer live.
    EXPECT_FALSE(mailbox.post(&owner, run, [&] { ran = true; }));
    EXPECT_EQ(mailbox.drain(), 0u);
    EXPECT_FALSE(ran);
}

}  // namespace
