/*
 * Checks that Spell reads its row of the spell table. Each listed id is compared column by column
 * with its expected values and its cast sound. The table as a whole must hold 64 used spells with
 * no repeated icon or sound. Ids outside the table fall back to spell 1 and print an error line.
 * Cast sounds are played through the recording engine of SoundFixture.
 */
#include "scene/spell/spell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/sound_fixture.h"
#include "audio/sound_table.h"
#include "scene/spell/spell_table.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// One expected row; name becomes the test's suffix and the remaining fields are compared with the
// Spell built from id.
struct SpellCase {
    const char* name;
    // gtest prints a failing parameter through PrintTo, so a failure shows the case name instead
    // of raw bytes.
    friend void PrintTo(const SpellCase& c, std::ostream* os) { *os << c.name; }
    int32_t id;
    const char* spellName;
    bool used;
    int32_t circle;
    uint16_t minInt;
    int32_t manaCost;
    int64_t price;
    int32_t icon;
    int32_t castSound;
};

// Rows sit at the edges of the table: the first and last ids of a circle, spares, unsold spells
// and neighbouring icons. Every spare row has the same values: minInt 999, mana 32996, price -1,
// icon 492 and the silence sound.
const std::vector<SpellCase> kSpellCases = {
    {"magicShotOpensTheTable", 1, "Magic Shot", true, 1, 18, 26, 120, 428, 194},
    {"createFoodEndsTheFirstRun", 3, "Create Food", true, 1, 18, 59, 80, 430, 196},
    {"spareInTheFirstCircle", 4, "Spare11", false, 1, 999, 32996, -1, 492, kSilenceSound},
    {"lastIdOfACircle", 12, "Spare19", false, 1, 999, 32996, -1, 492, kSilenceSound},
    {"firstIdOfTheSecondCircle", 13, "Recall", true, 2, 10, 49, 120, 431, 197},
    {"fireworksIsNotSold", 16, "Fireworks", true, 2, 25, 66, -1, 434, 200},
    {"magicLightHasItsOwnSound", 18, "Magic Light", true, 2, 38, 148, 535, 436, 331},
    {"soundsResumeAfterMagicLight", 25, "Stamina Recovery", true, 3, 20, 66, 320, 437, 202},
    {"massFrostTakesTheLaterIcon", 76, "Mass Frost", true, 7, 93, 306, -1, 473, 237},
    {"earthwormTakesTheEarlierIcon", 77, "Earthworm Attack", true, 7, 97, 264, -1, 472, 238},
    {"lastSpareOfTheNinthCircle", 108, "Spare98", false, 9, 999, 32996, -1, 492, kSilenceSound},
    {"firstOfTheTenthCircle", 109, "Mass Illusion", true, 10, 180, 660, 34160, 487, 252},
    {"reviveCostsSixHundredSixty", 112, "Revive", true, 10, 100, 660, -1, 490, 255},
    {"shockWaveIsTheLastRealSpell", 113, "Shock Wave", true, 10, 200, 594, -1, 491, 256},
    {"lastId", 120, "Spare107", false, 10, 999, 32996, -1, 492, kSilenceSound},
};

class SpellRow : public ::testing::TestWithParam<SpellCase> {};

TEST_P(SpellRow, readsEveryColumnOfItsRow) {
    const SpellCase& c = GetParam();
    // The capture checks that a valid id prints nothing while the Spell is built.
    CaptureStderr();
    const Spell spell(c.id);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(spell.getId(), c.id);
    EXPECT_EQ(spell.getName(), c.spellName);
    EXPECT_EQ(spell.isUsed(), c.used);
    EXPECT_EQ(spell.getCircle(), c.circle);
    EXPECT_EQ(spell.getMinInt(), c.minInt);
    EXPECT_EQ(spell.getManaCost(), c.manaCost);
    EXPECT_EQ(spell.getPrice(), c.price);
    EXPECT_EQ(spell.getIconImage(), c.icon);
    // The cast sound comes from castSoundTable, indexed by spell id, and not from a Spell getter.
    EXPECT_EQ(castSoundTable[static_cast<size_t>(c.id)], c.castSound);
}

INSTANTIATE_TEST_SUITE_P(Spells, SpellRow, ::testing::ValuesIn(kSpellCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Walks every id from 1 to kSpellCount and collects icons and sounds from used spells only.
TEST(SpellTable, holdsSixtyFourRealSpellsWithDistinctIconsAndSounds) {
    int used = 0;
    std::vector<int32_t> icons;
    std::vector<int32_t> sounds;
    for (int32_t id = 1; id <= kSpellCount; ++id) {
        const Spell spell(id);
        if (spell.isUsed()) {
            ++used;
            icons.push_back(spell.getIconImage());
            sounds.push_back(castSoundTable[static_cast<size_t>(id)]);
        }
    }
    EXPECT_EQ(used, 64);
    std::sort(icons.begin(), icons.end());
    std::sort(sounds.begin(), sounds.end());
    // After sorting, adjacent_find reaching the end means no two used spells share a value.
    EXPECT_EQ(std::adjacent_find(icons.begin(), icons.end()), icons.end());
    EXPECT_EQ(std::adjacent_find(sounds.begin(), sounds.end()), sounds.end());
    // After the sort, front and back hold the lowest and highest icons.
    EXPECT_EQ(icons.front(), 428);
    EXPECT_EQ(icons.back(), 491);
    // Slot 0 has no spell, and its sound is silence.
    EXPECT_EQ(castSoundTable[0], kSilenceSound);
}

TEST(SpellIds, outsideTheTableBecomeSpellOneWithALine) {
    // 0 and 121 sit just outside the valid ids and -5 is negative. Each must print its own line
    // and fall back to Magic Shot.
    for (const int32_t id : {0, 121, -5}) {
        CaptureStderr();
        const Spell spell(id);
        EXPECT_EQ(GetCapturedStderr(), "error unknown spell " + std::to_string(id) + "\n");
        EXPECT_EQ(spell.getId(), 1);
        EXPECT_EQ(spell.getName(), "Magic Shot");
    }
}

class SpellCastSound : public SoundFixture {
protected:
    // The engine is started after the fixture's own setup, so casts reach the recording engine.
    void SetUp() override {
        SoundFixture::SetUp();
        startEngine();
    }
};

// Spare id 4 has the silence sound, so nothing is played and the engine logs no call at all.
TEST_F(SpellCastSound, spareIdPlaysNothing) {
    Spell(4).playCastSound();
    EXPECT_TRUE(engine->log.empty());
    EXPECT_TRUE(engine->voices.empty());
}

TEST_F(SpellCastSound, magicLightPlaysItsSoundOnceUnprotectedAtScaleOne) {
    Spell(18).playCastSound();
    ASSERT_EQ(engine->voices.size(), 1u);
    const RecordingAudioEngine::Voice& voice = engine->voices.begin()->second;
    EXPECT_EQ(voice.wave, SoundSystem::instance().source(331));
    EXPECT_FALSE(voice.protect);
    EXPECT_FALSE(voice.looping);
    EXPECT_FALSE(voice.paused);
    // scale 1 x row volume x the default sound volume 0.5 x 2
    EXPECT_FLOAT_EQ(voice.volume, soundTable[331].volume);
    EXPECT_EQ(engine->log, std::vector<std::string>{"play"});
}

// Two casts leave two valid voices: the second cast does not stop the voice from the first.
TEST_F(SpellCastSound, dropsItsHandleAndLeavesTheVoicePlaying) {
    Spell(1).playCastSound();
    Spell(1).playCastSound();
    EXPECT_EQ(engine->validVoiceCount(), 2u);
}

}  // namespace
