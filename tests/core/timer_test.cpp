/*
 * Tests Timer and ControlledTimer on a ManualClock that each test creates before its timers and
 * moves by hand in milliseconds, so advance(1500) reads as 1.5 s. It covers pause, resume,
 * restart, setSeconds and setSpeed (zero is raised to 0.00001), and ControlledTimer, which moves
 * only on tick. It also covers the headroom arithmetic and the exit when less than a year is left.
 */
#include "core/timer.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/common/manual_clock.h"

namespace {

TEST(Timer, readsElapsedSecondsOfTheClock) {
    ManualClock clock;
    Timer t;
    EXPECT_DOUBLE_EQ(t.getSeconds(), 0.0);
    clock.advance(1500);
    EXPECT_DOUBLE_EQ(t.getSeconds(), 1.5);
    EXPECT_TRUE(t.isRunning());
    EXPECT_DOUBLE_EQ(t.getSpeed(), 1.0);
}

TEST(Timer, pauseFreezesTheReadingUntilResume) {
    ManualClock clock;
    Timer t;
    clock.advance(2000);
    t.pause();
    clock.advance(5000);
    EXPECT_DOUBLE_EQ(t.getSeconds(), 2.0);
    EXPECT_FALSE(t.isRunning());
    // A second pause keeps the first paused reading.
    t.pause();  // a second pause changes nothing
    clock.advance(1000);
    EXPECT_DOUBLE_EQ(t.getSeconds(), 2.0);
    t.restart();  // no visible effect while paused
    EXPECT_DOUBLE_EQ(t.getSeconds(), 2.0);
    t.resume();
    clock.advance(250);
    EXPECT_DOUBLE_EQ(t.getSeconds(), 2.25);
}

TEST(Timer, resumeGoesBackToTheLastPause) {
    ManualClock clock;
    Timer fresh;
    clock.advance(3000);
    // Resuming a timer that was never paused acts as a restart, so the 3 s are dropped.
    fresh.resume();  // never paused: a restart
    EXPECT_DOUBLE_EQ(fresh.getSeconds(), 0.0);

    Timer t;
    clock.advance(1000);
    t.pause();
    t.resume();
    clock.advance(4000);
    EXPECT_DOUBLE_EQ(t.getSeconds(), 5.0);
    // Resume on a running timer goes back to the last paused reading, so the 4 s since then are
    // discarded.
    t.resume();  // running, paused once before at 1 s
    EXPECT_DOUBLE_EQ(t.getSeconds(), 1.0);
}

TEST(Timer, setSecondsAtSpeedTwoRunsTwiceAsFast) {
    // The clock starts at 50 s, so the readings do not depend on the clock starting at zero.
    ManualClock clock(50000);
    Timer t;
    t.setSpeed(2.0);
    t.setSeconds(10.0);
    EXPECT_DOUBLE_EQ(t.getSeconds(), 10.0);
    clock.advance(1000);
    // One second of clock at speed 2 adds 2 s: 10 becomes 12.
    EXPECT_DOUBLE_EQ(t.getSeconds(), 12.0);
}

TEST(Timer, setSecondsEarlierThanTheClockZeroStillReadsRight) {
    // Setting 30 s with the clock at only 0.1 s puts the start before the clock's zero, and the
    // reading is still right.
    ManualClock clock(100);
    Timer t;
    t.setSeconds(30.0);
    EXPECT_DOUBLE_EQ(t.getSeconds(), 30.0);
    clock.advance(500);
    EXPECT_DOUBLE_EQ(t.getSeconds(), 30.5);
}

TEST(Timer, setSpeedKeepsTheReading) {
    ManualClock clock(10000);
    Timer t;
    clock.advance(4000);
    // The 4 s reading is kept across the speed change; 2 s more at 0.5 then adds 1, giving 5.
    t.setSpeed(0.5);
    EXPECT_NEAR(t.getSeconds(), 4.0, 0.001);
    clock.advance(2000);
    EXPECT_NEAR(t.getSeconds(), 5.0, 0.001);
}

TEST(Timer, zeroSpeedBecomesAlmostStill) {
    ManualClock clock(10000);
    Timer t;
    clock.advance(3000);
    t.setSpeed(0.0);
    EXPECT_DOUBLE_EQ(t.getSpeed(), 0.00001);
    EXPECT_NEAR(t.getSeconds(), 3.0, 0.001);
    clock.advance(100000);
    // 100 s at speed 0.00001 adds only 0.001 s.
    EXPECT_NEAR(t.getSeconds(), 3.001, 0.0011);
}

TEST(Timer, setSpeedWhilePausedKeepsThePausedReading) {
    ManualClock clock(10000);
    Timer t;
    clock.advance(3000);
    t.pause();
    t.setSpeed(3.0);
    EXPECT_NEAR(t.getSeconds(), 3.0, 0.003);
    clock.advance(9000);
    EXPECT_NEAR(t.getSeconds(), 3.0, 0.003);
    t.resume();
    clock.advance(1000);
    // The paused reading ignores the new speed; after resume, 1 s at speed 3 adds 3: 3 becomes 6.
    EXPECT_NEAR(t.getSeconds(), 6.0, 0.003);
}

TEST(ControlledTimer, movesOnlyWhenTicked) {
    ManualClock clock;
    ControlledTimer t;
    clock.advance(5000);
    EXPECT_DOUBLE_EQ(t.getSeconds(), 0.0);
    t.tick();
    EXPECT_DOUBLE_EQ(t.getSeconds(), 5.0);
    t.pause();
    clock.advance(1000);
    t.tick();  // nothing while paused
    EXPECT_DOUBLE_EQ(t.getSeconds(), 5.0);
}

TEST(ControlledTimer, pausedReadingIgnoresTheLastTick) {
    ManualClock clock;
    ControlledTimer t;
    clock.advance(2000);
    t.pause();  // remembers 2 s of real time, though never ticked
    EXPECT_DOUBLE_EQ(t.getSeconds(), 2.0);
    Timer& base = t;
    EXPECT_DOUBLE_EQ(base.getSeconds(), 2.0);
}

TEST(ControlledTimer, inheritedOperationsWorkFromTheLastTickSoTheReadingNeverWraps) {
    ManualClock clock;
    ControlledTimer t;
    clock.advance(1000);
    t.tick();
    clock.advance(700);  // real time moves on between ticks
    // Restart, setSeconds and setSpeed count from the last tick at 1 s, not from the clock's 1.7
    // s.
    t.restart();
    EXPECT_DOUBLE_EQ(t.getSeconds(), 0.0);
    t.setSeconds(3.0);
    EXPECT_DOUBLE_EQ(t.getSeconds(), 3.0);
    t.setSpeed(2.0);
    EXPECT_DOUBLE_EQ(t.getSeconds(), 3.0);
    t.tick();
    // The tick then measures the 0.7 s since the last tick at speed 2: 3 + 1.4 = 4.4.
    EXPECT_DOUBLE_EQ(t.getSeconds(), 4.4);
    t.pause();
    clock.advance(500);
    t.resume();
    EXPECT_LT(t.getSeconds(), 10.0);
}

TEST(TimerClock, headroomCountsYearsLeftBeforeTheCounterWraps) {
    // One tick per nanosecond: 2^64 ns is about 584.9 years.
    EXPECT_NEAR(Timer::headroomYears(0, 1000000), 584.94, 0.01);
    // max minus half of a 365-day year of nanoseconds, so half a year of headroom is left.
    const uint64_t nearEnd =
        std::numeric_limits<uint64_t>::max() - 1000000ULL * 1000 * 31536000 / 2;
    EXPECT_NEAR(Timer::headroomYears(nearEnd, 1000000), 0.5, 0.001);
}

TEST(TimerClock, realClockNeverGoesBack) {
    const uint64_t a = Timer::nowMs();
    const uint64_t b = Timer::nowMs();
    EXPECT_LE(a, b);
}

TEST(TimerClockDeathTest, lessThanAYearOfHeadroomEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Ends with exit code 37 and this exact message on stderr.
    EXPECT_EXIT(Timer::checkHeadroom(0.5), ::testing::ExitedWithCode(37),
                "clock error: only 0.5 remain, terminating\n");
}

}  // namespace
