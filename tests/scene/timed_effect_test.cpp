// The timed-effect base on a driven clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/timer.h"
#include "scene/base/timed_effect.h"
#include "support/common/manual_clock.h"

namespace {

// This is the smallest concrete effect: initialize and draw do nothing, so only the timing of the
// base is tested.
class PlainEffect : public TimedEffect {
public:
    using TimedEffect::TimedEffect;
    void initialize() override {}
    void draw() override {}
};

class TimedEffectClock : public ::testing::Test {
protected:
    // The clock starts at 5000 and advances in milliseconds. In the tests, 999 steps make 0.999 s
    // of progress on a 1 s effect.
    ManualClock clock{5000};
    Timer timer;
};

struct DurationCase {
    const char* name;
    double given;
    double kept;
    bool refused;
};

class TimedEffectDuration : public TimedEffectClock,
                            public ::testing::WithParamInterface<DurationCase> {};

// Durations below 1e-6 become 0.1 and print an error line. NaN fails every comparison, so it is
// kept as given, without an error.
TEST_P(TimedEffectDuration, belowOneMicrosecondBecomesATenthOfASecond) {
    testing::internal::CaptureStderr();
    const PlainEffect effect(&timer, GetParam().given);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              GetParam().refused ? "TimedEffect error: duration must be non-zero\n" : "");
    if (std::isnan(GetParam().kept)) {
        EXPECT_TRUE(std::isnan(effect.getDuration()));
    } else {
        EXPECT_EQ(effect.getDuration(), GetParam().kept);
    }
    EXPECT_EQ(effect.getSpeed(), 1.0);
    EXPECT_EQ(effect.getStartTime(), effect.getLastUpdateTime());
}

// Since 0.9e-6 is refused and 1e-6 is kept exactly, the limit itself is allowed.
const DurationCase kDurations[] = {
    {"zero", 0.0, 0.1, true},
    {"negative", -3.0, 0.1, true},
    {"justBelowTheLimit", 0.9e-6, 0.1, true},
    {"theLimit", 1e-6, 1e-6, false},
    {"seconds", 2.5, 2.5, false},
    {"notANumberPasses", std::numeric_limits<double>::quiet_NaN(),
     std::numeric_limits<double>::quiet_NaN(), false},
};
INSTANTIATE_TEST_SUITE_P(Scene, TimedEffectDuration, ::testing::ValuesIn(kDurations),
                         [](const auto& i) { return std::string(i.param.name); });

// The progress is the age times the speed over the duration, so 999 ms of a 1 s effect gives
// 0.999.
TEST_F(TimedEffectClock, isDoneExactlyWhenTheProgressReachesOne) {
    PlainEffect effect(&timer, 1.0);
    EXPECT_EQ(effect.getProgress(), 0.0);
    clock.advance(999);
    EXPECT_FALSE(effect.isDone());
    EXPECT_DOUBLE_EQ(effect.getProgress(), 0.999);
    clock.advance(1);
    EXPECT_EQ(effect.getProgress(), 1.0);
    EXPECT_TRUE(effect.isDone());
    clock.advance(1000);
    EXPECT_EQ(effect.getProgress(), 2.0);  // never clamped
}

// Doubling the speed halfway through a 4 s effect leaves 2 s of work at
// twice the rate: done one second later.
TEST_F(TimedEffectClock, aNewSpeedKeepsTheProgressAndShortensTheRest) {
    // At 2 s the progress is 0.5. At speed 2 on 4 s, 999 ms more gives 0.5 + 0.999 × 2 / 4 =
    // 0.9995, and one further millisecond reaches 1.
    PlainEffect effect(&timer, 4.0);
    clock.advance(2000);
    effect.setSpeed(2.0);
    EXPECT_DOUBLE_EQ(effect.getProgress(), 0.5);
    EXPECT_EQ(effect.getDuration(), 4.0);
    clock.advance(999);
    EXPECT_FALSE(effect.isDone());
    clock.advance(1);
    EXPECT_TRUE(effect.isDone());
}

TEST_F(TimedEffectClock, theAgeIgnoresTheSpeed) {
    PlainEffect effect(&timer, 10.0);
    effect.setSpeed(3.0);
    clock.advance(1000);
    // After 1 s the age is 1 s, while the progress is 1 × 3 / 10 = 0.3.
    EXPECT_DOUBLE_EQ(effect.getAge(), 1.0);
    EXPECT_DOUBLE_EQ(effect.getProgress(), 0.3);
}

TEST_F(TimedEffectClock, aZeroSpeedPracticallyFreezesTheEffect) {
    PlainEffect effect(&timer, 1.0);
    clock.advance(500);
    effect.setSpeed(0.0);
    // Any speed of zero or below is clamped to 1e-5.
    EXPECT_EQ(effect.getSpeed(), 1e-5);
    clock.advance(1000000);
    // The 1,000,000 ms is 1000 s, and 1000 × 1e-5 adds 0.01 to the 0.5 already reached.
    EXPECT_NEAR(effect.getProgress(), 0.51, 1e-9);
    EXPECT_FALSE(effect.isDone());
    effect.setSpeed(-4.0);
    EXPECT_EQ(effect.getSpeed(), 1e-5);
}

TEST_F(TimedEffectClock, updateAndRestartMoveTheirOwnTimes) {
    PlainEffect effect(&timer, 10.0);
    clock.advance(300);
    EXPECT_DOUBLE_EQ(effect.getTimeSinceUpdate(), 0.3);
    // update returns the time since the last update and starts that count again. restart resets
    // only the age, so 0.7 s since the update remains.
    EXPECT_DOUBLE_EQ(effect.update(), 0.3);
    EXPECT_EQ(effect.getTimeSinceUpdate(), 0.0);
    clock.advance(700);
    effect.restart();
    EXPECT_EQ(effect.getAge(), 0.0);
    EXPECT_DOUBLE_EQ(effect.getTimeSinceUpdate(), 0.7);
    effect.setDuration(-1.0);  // stored as given
    EXPECT_EQ(effect.getDuration(), -1.0);
    effect.setPosition(Vec3d(1, 2, 3));  // the base ignores it
}

// The effect reads the clock it was given, at its own speed.
TEST_F(TimedEffectClock, followsItsOwnTimer) {
    ControlledTimer frame;
    // The effect reads frame rather than the manual clock directly, so the 2 s advance counts only
    // once frame has ticked.
    PlainEffect effect(&frame, 1.0);
    clock.advance(2000);
    EXPECT_FALSE(effect.isDone());  // not ticked yet
    frame.tick();
    EXPECT_TRUE(effect.isDone());
}

}  // namespace
