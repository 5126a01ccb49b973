// Creature sounds: the rows of the table, the volume over the tile distance
// and the hurt sounds drawn from the Mersenne Twister, played on a recording
// audio engine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "entity_test_support.h"
#include "audio/recorded_sounds.h"
#include "world/creature_sounds.h"

namespace {

// An NPC at (20.5, 0, 20.5) on a recording engine.
class CreatureSound : public EntityTest, public RecordedSounds {
protected:
    // The entity setup runs before start(); stop() in TearDown ends the recording that engine and
    // playedIndexes are read from.
    void SetUp() override {
        EntityTest::SetUp();
        start();
    }
    void TearDown() override { stop(); }

    std::unique_ptr<Npc> npcAt(uint16_t type) {
        std::unique_ptr<Npc> npc(createNpc(type));
        npc->position = kHere;
        return npc;
    }

    // Every NPC stands here, and listener offsets are measured from this point.
    static inline const Vec3d kHere{20.5, 0.0, 20.5};
};

struct DistanceCase {
    const char* name;
    double east;
    double south;
    bool heard;
    // Expected volume scale of the played voice, checked only when heard is true.
    float scale;
};

class SoundDistance : public CreatureSound, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(SoundDistance, fallsOffWithTheLargerTileDifference) {
    std::unique_ptr<Npc> npc = npcAt(0);
    // The listener's height of 3 differs from the NPC's 0, yet the scales follow the horizontal
    // offsets alone.
    const Vec3d listener(kHere.x + GetParam().east, 3.0, kHere.z - GetParam().south);
    npc->playAttackSound(listener, false);
    if (!GetParam().heard) {
        EXPECT_TRUE(engine->voices.empty());
        return;
    }
    ASSERT_EQ(playedIndexes(), std::vector<int32_t>{7});
    // Type 0's attack sound is entry 7, and it plays neither protected nor looping.
    EXPECT_NEAR(scaleOf(engine->voices.begin()->second, 7), GetParam().scale, 1e-5);
    EXPECT_FALSE(engine->voices.begin()->second.protect);
    EXPECT_FALSE(engine->voices.begin()->second.looping);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Beyond the two near cases, which play at full scale, the scale is 1 − d²/121, with d the larger
// of the two offsets. For example, 5.5 south gives 1 − 30.25/121 = 0.75. At 10 tiles, or with a
// NaN offset, nothing plays.
const DistanceCase kDistances[] = {
    {"atHand", 0.5, 0.0, true, 1.0f},
    {"oneAndAHalf", 1.5, 0.0, true, 1.0f},
    {"fiveAndAHalf", 0.0, 5.5, true, 0.75f},
    {"justInside", 9.99, 0.0, true, 1.0f - 9.99f * 9.99f / 121.0f},
    {"tenTiles", 10.0, 0.0, false, 0.0f},
    {"nineEastNineSouth", 9.0, 9.0, true, 1.0f - 81.0f / 121.0f},
    {"notANumber", kNaN, 0.0, false, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(World, SoundDistance, ::testing::ValuesIn(kDistances),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CreatureSoundVolume, isAboutOneSixthJustBelowTen) {
    // creatureSoundVolume yields no value for an infinite distance, and about 0.175 just inside
    // ten.
    EXPECT_NEAR(*creatureSoundVolume(9.99f), 0.175f, 0.001f);
    EXPECT_FALSE(creatureSoundVolume(std::numeric_limits<float>::infinity()));
}

struct RowCase {
    const char* name;
    uint16_t type;
    int32_t walk;
    int32_t run;
    int32_t attack;
    int32_t death;
    std::vector<int32_t> hurt;
};

class SoundRow : public CreatureSound, public ::testing::WithParamInterface<RowCase> {};

TEST_P(SoundRow, playsTheSoundsOfItsType) {
    const RowCase& c = GetParam();
    std::unique_ptr<Npc> npc = npcAt(c.type);
    npc->playWalkSound(kHere);
    npc->playRunSound(kHere);
    npc->playAttackSound(kHere, true);
    npc->playDeathSound(kHere);
    // Walk, run, attack and death each play one sound in call order. The hurt list is read from
    // the table directly because its pick is random.
    EXPECT_EQ(playedIndexes(), (std::vector<int32_t>{c.walk, c.run, c.attack, c.death}));
    EXPECT_EQ(creatureSoundTable[c.type].hurtSounds, c.hurt);
}

// Columns are walk, run, attack and death, then the hurt list. Several types share rows, and 399
// marks the silent entry.
const RowCase kRows[] = {
    {"type0", 0, 6, 6, 7, 9, {8, 332, 333}},
    {"type7", 7, 399, 399, 30, 32, {31, 341, 342}},
    {"shopkeeper52", 52, 399, 399, 399, 399, {399}},
    {"official63", 63, 399, 399, 399, 399, {399}},
    {"rock64", 64, 399, 399, 399, 399, {310}},
    {"rock66", 66, 399, 399, 399, 399, {310}},
    {"type73", 73, 6, 6, 7, 9, {8, 332, 333}},
    {"type74", 74, 259, 260, 280, 266, {264, 384, 385, 386, 387}},
    {"type75", 75, 53, 53, 54, 56, {55, 353, 354, 355}},
    {"type76", 76, 81, 81, 82, 84, {83}},
    {"type77", 77, 177, 177, 178, 180, {179}},
    {"type78", 78, 393, 393, 394, 390, {391, 392}},
};
INSTANTIATE_TEST_SUITE_P(World, SoundRow, ::testing::ValuesIn(kRows),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CreatureSound, everySilentRowBetween52And72PlaysOnlyTheSilentEntry) {
    for (uint16_t type = 52; type <= 72; ++type) {
        const CreatureSounds& row = creatureSoundTable[type];
        EXPECT_EQ(row.walkSound, 399) << type;
        EXPECT_EQ(row.runSound, 399) << type;
        EXPECT_EQ(row.attackSound, 399) << type;
        EXPECT_EQ(row.deathSound, 399) << type;
        // Types 64 to 66 keep 310 as their only hurt sound.
        const bool rock = type >= 64 && type <= 66;
        EXPECT_EQ(row.hurtSounds, std::vector<int32_t>{rock ? 310 : 399}) << type;
    }
}

TEST_F(CreatureSound, hurtSoundsFollowTheRawTwisterOutputs) {
    constexpr uint32_t kSeed = 20261213;
    hurtRandom().seed(kSeed);
    std::mt19937 reference(kSeed);
    std::unique_ptr<Npc> npc = npcAt(5);
    const std::vector<int32_t>& hurt = creatureSoundTable[5].hurtSounds;
    std::vector<int32_t> expected;
    for (int i = 0; i < 40; ++i) {
        // Each pick takes two raw 32-bit outputs, the first as the high half of a 64-bit number,
        // and uses its remainder by the list size as the index.
        const uint64_t high = reference();
        const uint64_t low = reference();
        expected.push_back(hurt[((high << 32) + low) % hurt.size()]);
        npc->playHurtSound(kHere);
    }
    EXPECT_EQ(playedIndexes(), expected);

    // A listener out of hearing takes no draw.
    hurtRandom().seed(kSeed);
    // The listener at (100, 0, 100) is out of hearing, so afterwards the generator must still give
    // its first output.
    npc->playHurtSound(Vec3d(100, 0, 100));
    EXPECT_EQ(hurtRandom()(), std::mt19937(kSeed)());
    // An empty list gives no sound.
    EXPECT_FALSE(pickHurtSound({}));
}

}  // namespace
