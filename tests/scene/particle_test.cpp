// Particle batches without GL: limits, counts, atlas cells and colour bytes,
// and an effect that is both a timed effect and a batch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/base/timed_effect.h"
#include "scene/particle_gfx.h"
#include "support/common/manual_clock.h"

namespace {

// One capacity case: name becomes the instance's suffix, requested goes to the constructor,
// capacity is what the batch must end up with, and line is the exact stderr text, empty when
// nothing is clamped.
struct CapacityCase {
    const char* name;
    uint64_t requested;
    uint64_t capacity;
    const char* line;
};

class ParticleCapacity : public ::testing::TestWithParam<CapacityCase> {};

// A fresh batch draws its whole capacity, and with a 1 by 1 atlas every particle's uv starts on
// the only cell, (0, 0).
TEST_P(ParticleCapacity, staysWithinOneToTenThousand) {
    testing::internal::CaptureStderr();
    const ParticleGfx batch(GetParam().requested, 7, 1, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), GetParam().line);
    EXPECT_EQ(batch.getCapacity(), GetParam().capacity);
    EXPECT_EQ(batch.getDrawCount(), GetParam().capacity);
    for (uint64_t i = 0; i < batch.getCapacity(); ++i) {
        EXPECT_EQ(batch.particles[i].uv[0], 0.0f);
        EXPECT_EQ(batch.particles[i].uv[1], 0.0f);
    }
    EXPECT_EQ(batch.getTextureId(), 0u);
    EXPECT_FALSE(batch.lit);
}

// 0 and 10001 lie outside the inclusive range 1 to 10000 and are pulled to the nearer bound with a
// message; 1 and 10000 pass silently.
const CapacityCase kCapacityCases[] = {
    {"zeroBecomesOne", 0, 1, "ParticleGfx error: zero particles makes no sense\n"},
    {"one", 1, 1, ""},
    {"theMaximum", 10000, 10000, ""},
    {"oneTooMany", 10001, 10000, "ParticleGfx error: 10001 greater than max (10000)\n"},
};
INSTANTIATE_TEST_SUITE_P(Scene, ParticleCapacity, ::testing::ValuesIn(kCapacityCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ParticleCounts, theDrawCountNeverExceedsTheCapacity) {
    ParticleGfx batch(50, 7, 1, 1);
    batch.setDrawCount(0);
    EXPECT_EQ(batch.getDrawCount(), 0u);
    batch.setDrawCount(50);
    EXPECT_EQ(batch.getDrawCount(), 50u);
    testing::internal::CaptureStderr();
    // 51 exceeds the capacity of 50, so the call is refused with a message and the draw count
    // stays at 50.
    batch.setDrawCount(51);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ParticleGfx: error: cannot draw 51 particles, 50 is the max\n");
    EXPECT_EQ(batch.getDrawCount(), 50u);
}

// In a 4 by 4 atlas frame n sits at column n % 4, row n / 4, with uv (column / 4, row / 4): frame
// 15 is (0.75, 0.75), nextFrame wraps it to frame 0, and frame 17 lands where frame 1 does, (0.25,
// 0).
TEST(ParticleFrames, cellsWrapAroundTheAtlas) {
    const ParticleGfx batch(1, 7, 4, 4);
    EXPECT_EQ(batch.getNumFrames(), 16u);
    Particle p{};
    batch.setParticleFrame(p, 15);
    EXPECT_EQ(p.uv[0], 0.75f);
    EXPECT_EQ(p.uv[1], 0.75f);
    EXPECT_EQ(batch.getFrameAt(p.uv[0], p.uv[1]), 15u);
    batch.nextFrame(p);
    EXPECT_EQ(p.uv[0], 0.0f);
    EXPECT_EQ(p.uv[1], 0.0f);
    batch.setParticleFrame(p, 17);
    EXPECT_EQ(p.uv[0], 0.25f);
    EXPECT_EQ(p.uv[1], 0.0f);
    for (uint64_t n = 0; n < 16; ++n) {
        batch.setParticleFrame(p, n);
        batch.nextFrame(p);
        EXPECT_EQ(batch.getFrameAt(p.uv[0], p.uv[1]), (n + 1) % 16) << n;
    }
    // A uv a little off a cell's origin still names that cell.
    EXPECT_EQ(batch.getFrameAt(0.2499f, 0.5001f), 9u);
    // A negative u and a NaN v give frame 0 rather than a cell outside the atlas.
    EXPECT_EQ(batch.getFrameAt(-0.3f, std::numeric_limits<float>::quiet_NaN()), 0u);
}

// Frames fill a row of 3 before moving up: frame 4 is column 1, row 1, so uv (1/3, 1/2).
TEST(ParticleFrames, aThreeByTwoAtlasStepsRowByRow) {
    const ParticleGfx batch(1, 7, 3, 2);
    Particle p{};
    batch.setParticleFrame(p, 4);
    EXPECT_FLOAT_EQ(p.uv[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(p.uv[1], 0.5f);
    EXPECT_EQ(batch.getFrameAt(p.uv[0], p.uv[1]), 4u);
}

TEST(ParticleOffset, isKeptInSinglePrecision) {
    ParticleGfx batch(1, 7, 1, 1);
    // The z of 1e10 is compared with the float 1e10f, so the stored offset is the double narrowed
    // to float.
    batch.setPositionOffset(Vec3d(1.5, -2.0, 1e10));
    EXPECT_EQ(batch.getPositionOffset()[0], 1.5f);
    EXPECT_EQ(batch.getPositionOffset()[1], -2.0f);
    EXPECT_EQ(batch.getPositionOffset()[2], 1e10f);
}

struct ColorCase {
    double c;
    uint8_t byte;
};

class ColorBytes : public ::testing::TestWithParam<ColorCase> {};

// The low 8 bits of the truncated c x 255: no clamping, no overflow.
TEST_P(ColorBytes, keepTheLowBitsOfTheTruncatedValue) {
    EXPECT_EQ(colorByte(GetParam().c), GetParam().byte) << GetParam().c;
}

// Worked values: 0.5 x 255 = 127.5 truncates to 127; 5.0 x 255 = 1275 and 1275 - 4 x 256 = 251;
// -0.5 x 255 truncates to -127, whose low byte is 256 - 127 = 129; 1e300 and NaN give 0.
const ColorCase kColorCases[] = {
    {1.0, 255}, {0.0, 0},    {0.5, 127},       {5.0, 251},
    {-0.5, 129}, {1e300, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
};
INSTANTIATE_TEST_SUITE_P(Scene, ColorBytes, ::testing::ValuesIn(kColorCases));

// An effect that is both: one initialize and one draw serve either base.
class CountingEffect : public TimedEffect, public BillboardGfx {
public:
    CountingEffect(Timer* t, double seconds) : TimedEffect(t, seconds), BillboardGfx(4, 7, 2, 2) {}
    // Calls through either base reach this one override, as the test below shows; the counters
    // record how many arrive.
    void initialize() override { ++initialized; }
    void draw() override { ++draws; }
    int initialized = 0;
    int draws = 0;
};

TEST(EffectBases, eitherBasePointerReachesTheEffectsOwnOperations) {
    const ManualClock clock;
    Timer timer;
    // Nothing advances the timer, so the 2-second effect is not done; deleting through the
    // TimedEffect pointer needs that base's destructor to be virtual.
    auto* effect = new CountingEffect(&timer, 2.0);
    TimedEffect* asEffect = effect;
    ParticleGfx* asBatch = effect;
    asEffect->initialize();
    asBatch->initialize();
    asEffect->draw();
    asBatch->draw();
    EXPECT_EQ(effect->initialized, 2);
    EXPECT_EQ(effect->draws, 2);
    EXPECT_EQ(asBatch->getCapacity(), 4u);
    EXPECT_FALSE(asEffect->isDone());
    delete asEffect;
}

}  // namespace
