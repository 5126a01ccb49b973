// A player's sounds on a recording audio engine (which index, how loud over
// the tile distance, never protected or looped), the hurt sounds from the
// players' own Mersenne Twister, and the visuals some weapons send at the
// target of an attack.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "entity_test_support.h"
#include "player_look_support.h"
#include "audio/recorded_sounds.h"
#include "scene/environment.h"
#include "scene/fire_effects.h"
#include "scene/glow_effects.h"
#include "scene/lightning_effects.h"
#include "world/player.h"
#include "world/player_sounds.h"

namespace {

// A player at (20.5, 0, 20.5) on a recording engine.
class PlayerSound : public EntityTest, public RecordedSounds {
protected:
    // Order matters here: EntityTest::SetUp runs before start(), and the Player is constructed
    // last. TearDown pairs the start() with stop().
    void SetUp() override {
        EntityTest::SetUp();
        start();
        made = std::make_unique<Player>();
        made->position = kHere;
    }
    void TearDown() override { stop(); }

    // Half-tile coordinates put the player in the middle of a tile. Every listener offset in these
    // tests is added to this point.
    static inline const Vec3d kHere{20.5, 0.0, 20.5};
    // Made once the models are in the table.
    std::unique_ptr<Player> made;
    Player& player() { return *made; }
};

// One listener placement. east and north are offsets from the player in tiles, heard says whether
// a voice must be recorded, and scale is the expected volume when one is.
struct DistanceCase {
    const char* name;
    double east;
    double north;
    bool heard;
    float scale;
};

class PlayerSoundDistance : public PlayerSound,
                            public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(PlayerSoundDistance, fallsOffLinearlyOverTwelveTiles) {
    const DistanceCase& c = GetParam();
    player().playWalkSound(Vec3d(kHere.x + c.east, 5.0, kHere.z + c.north));
    if (!c.heard) {
        EXPECT_TRUE(engine->voices.empty());
        return;
    }
    // ASSERT ends the test before voices.begin() is read if nothing, or something else, was
    // played.
    ASSERT_EQ(playedIndexes(), std::vector<int32_t>{kPlayerWalkSound});
    const RecordingAudioEngine::Voice& voice = engine->voices.begin()->second;
    EXPECT_NEAR(scaleOf(voice, kPlayerWalkSound), c.scale, 1e-5);
    EXPECT_FALSE(voice.protect);
    EXPECT_FALSE(voice.looping);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// For elevenPointNine the larger offset is 11.9, so the scale is 1 - 11.9/12 = 0.1/12 = 1/120.
// Offsets up to 1.5 tiles still expect full scale. A NaN offset must leave the engine silent.
const DistanceCase kDistances[] = {
    {"sameTile", 0.0, 0.0, true, 1.0f},
    {"oneTile", 1.0, 0.0, true, 1.0f},
    {"oneAndAHalf", 0.0, -1.5, true, 1.0f},
    {"sixTiles", 6.0, 2.0, true, 0.5f},
    {"elevenPointNine", -11.9, 3.0, true, 1.0f / 120.0f},
    {"twelveTiles", 0.0, 12.0, false, 0.0f},
    {"farAway", 40.0, 40.0, false, 0.0f},
    {"notANumber", kNaN, 0.0, false, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(World, PlayerSoundDistance, ::testing::ValuesIn(kDistances),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PlayerSoundVolume, isAboutOneHundredTwentiethJustInsideTwelveTiles) {
    // An empty result means out of hearing. At 11.9 the volume is 1/120 ≈ 0.00833, within 0.0005
    // of 0.008. At 12.0 the sound is already silent, and a negative distance is held at full
    // volume 1.0.
    EXPECT_NEAR(*playerSoundVolume(11.9), 0.008f, 0.0005f);
    EXPECT_FALSE(playerSoundVolume(12.0));
    EXPECT_FALSE(playerSoundVolume(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(*playerSoundVolume(-3.0), 1.0f);
}

// Expected sound indexes for one gender. byClass is indexed by WeaponClass value.
struct GenderSounds {
    const char* name;
    uint8_t gender;
    int32_t critical;
    int32_t death;
    std::vector<int32_t> byClass;  // WeaponClass 0..7
};

class PlayerSoundRow : public PlayerSound, public ::testing::WithParamInterface<GenderSounds> {};

TEST_P(PlayerSoundRow, playsTheSoundsOfItsGenderAndWeapon) {
    const GenderSounds& c = GetParam();
    player().setGender(c.gender);
    wield(player(), 5002);  // a bow
    player().playWalkSound(kHere);
    player().playRunSound(kHere);
    player().playAttackSound(kHere, true);
    player().playAttackSound(kHere, false);
    player().playDeathSound(kHere);
    // Walk (259) and run (260) are the same for both genders. The critical attack takes its own
    // index, the ordinary bow attack takes the entry for class 5, and death comes last in call
    // order.
    EXPECT_EQ(playedIndexes(), (std::vector<int32_t>{259, 260, c.critical, c.byClass[5], c.death}));
    // Each of the eight weapon classes is checked directly for an ordinary attack. The streamed k
    // names the class that failed.
    for (uint8_t k = 0; k < 8; ++k) {
        EXPECT_EQ(playerAttackSound(c.gender != 0, false, static_cast<WeaponClass>(k)),
                  c.byClass[k])
            << int{k};
    }
}

// In both rows, classes 1 and 2 share one index.
const GenderSounds kGenderSounds[] = {
    {"male", 0, 261, 265, {267, 268, 268, 269, 270, 272, 273, 271}},
    {"female", 1, 262, 266, {274, 275, 275, 276, 277, 279, 280, 278}},
};
INSTANTIATE_TEST_SUITE_P(World, PlayerSoundRow, ::testing::ValuesIn(kGenderSounds),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PlayerSound, hurtSoundsAreOneOutputModuloFiveOfThePlayersOwnEngine) {
    constexpr uint32_t kSeed = 5150;
    const std::vector<int32_t> lists[] = {{263, 380, 381, 382, 383}, {264, 384, 385, 386, 387}};
    playerHurtEngine().seed(kSeed);
    std::mt19937 reference(kSeed);
    std::vector<int32_t> expected;
    for (int i = 0; i < 40; ++i) {
        // Every third call, starting with the first, is female, so both lists are drawn from
        // through the one engine.
        const uint8_t gender = i % 3 == 0 ? 1 : 0;
        player().setGender(gender);
        // Each hurt sound consumes exactly one engine output, reduced modulo 5 into that gender's
        // five-entry list. A reference engine with the same seed predicts every pick.
        expected.push_back(lists[gender][reference() % 5]);
        player().playHurtSound(kHere);
    }
    EXPECT_EQ(playedIndexes(), expected);

    // A listener out of hearing takes no draw.
    playerHurtEngine().seed(kSeed);
    player().playHurtSound(Vec3d(100, 0, 100));
    // The next output equals a fresh engine's first, which shows the unheard call advanced
    // nothing.
    EXPECT_EQ(playerHurtEngine()(), std::mt19937(kSeed)());
}

// The visual a weapon's attack sends from half a tile ahead of the attacker.
struct AttackCase {
    const char* name;
    int32_t weaponId;
    uint64_t storms;
    uint64_t bolts;
    uint64_t balls;
};

// The environment is reset both before and after each case, so effect counts begin at zero and
// none carry into another test.
class AttackVisual : public PlayerSound, public ::testing::WithParamInterface<AttackCase> {
protected:
    void SetUp() override {
        PlayerSound::SetUp();
        Environment::resetForTesting();
    }
    void TearDown() override {
        Environment::resetForTesting();
        PlayerSound::TearDown();
    }
    // Counts the effects whose dynamic type is T or derives from it.
    template <class T>
    static uint64_t count() {
        uint64_t n = 0;
        for (const auto& e : Environment::instance()->getEffects()) {
            n += dynamic_cast<T*>(e.get()) != nullptr ? 1 : 0;
        }
        return n;
    }
};

TEST_P(AttackVisual, isAddedToTheEnvironmentForItsWeaponOnly) {
    const AttackCase& c = GetParam();
    if (c.weaponId != 0) {
        wield(player(), c.weaponId);
    }
    // The target lies six tiles north of the player.
    player().playAttack(0.8f, kHere + Vec3d(0.0, 0.0, 6.0));
    EXPECT_EQ(player().animation, CharAnimType::ATTACK);
    EXPECT_EQ(count<StormBladeEffect>(), c.storms);
    EXPECT_EQ(count<LightningEffect>(), c.bolts);
    EXPECT_EQ(count<FireballEffect>(), c.balls);
    // The total must equal the typed counts, so no other effect of any kind was added.
    EXPECT_EQ(Environment::instance()->getEffectCount(), c.storms + c.bolts + c.balls);
}

const AttackCase kAttacks[] = {
    {"bareHand", 0, 0, 0, 0},          {"longSword", 1004, 0, 0, 0}, {"stormBlade", 1044, 1, 0, 0},
    {"lightningSword", 1042, 0, 1, 0}, {"fireSword", 1047, 0, 0, 1},
};
INSTANTIATE_TEST_SUITE_P(World, AttackVisual, ::testing::ValuesIn(kAttacks),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
