// The heads-up display's frame step without GL: vital, hunger and
// experience fills, the location and experience texts, the battle button,
// the FPS and ping texts, the interface clock and the chat entry line.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/config_mgr.h"
#include "platform/window/virtual_keys.h"
#include "ui_fixture.h"

namespace {

// A player whose maxima and critical-attack readiness the test chooses.
class HudPlayer : public Player {
public:
    // When set, this one value is returned as the maximum HP, MP and SP alike; when empty, each
    // getter falls back to the base Player's own maximum.
    std::optional<uint32_t> maxima;
    bool critical = false;
    [[nodiscard]] uint32_t getMaxHp() const override { return maxima ? *maxima : Player::getMaxHp(); }
    [[nodiscard]] uint32_t getMaxMp() const override { return maxima ? *maxima : Player::getMaxMp(); }
    [[nodiscard]] uint32_t getMaxSp() const override { return maxima ? *maxima : Player::getMaxSp(); }
    // Only this flag answers canCriticalAttack; the criticalAttacks count set in the battle test
    // is separate and shows only in the button text.
    [[nodiscard]] bool canCriticalAttack() const override { return critical; }
};

// The left edge and width of a fill's crop, in fractions of its image.
struct Crop {
    float x;
    float width;
};

// Reads the crop rectangle that the HUD step sets on the fill's image; the tests compare its left
// edge and its width.
Crop cropOf(const LabelGfx& fill) {
    return {fill.image.cropRect.x, fill.image.cropRect.width};
}

// Each colour channel must match within 1e-6, and the alpha must be fully opaque.
void expectColour(const LabelGfx& label, float r, float g, float b) {
    EXPECT_NEAR(label.text->color.r, r, 1e-6);
    EXPECT_NEAR(label.text->color.g, g, 1e-6);
    EXPECT_NEAR(label.text->color.b, b, 1e-6);
    EXPECT_NEAR(label.text->color.a, 1.0, 1e-6);
}

class Hud : public InWorldUiTest {
protected:
    void SetUp() override {
        InWorldUiTest::SetUp();
        // A failed base setup leaves no usable screen, so the rest of the setup is skipped.
        if (HasFatalFailure()) {
            return;
        }
        // Every key is cleared so a held Ctrl or Alt (vk::Menu) from an earlier test cannot reach
        // the modifier checks of the location text and the battle button.
        window.keys = KeyState{};
    }

    // One refresh check of the FPS and ping texts after `seconds`.
    void refreshAfter(double seconds) {
        // The timer is restarted first so the elapsed time is exactly `seconds`. With the 0.5 s
        // default period, 0.6 s reaches a refresh and 0.4 s does not.
        screen().fpsTimer.restart();
        advance(seconds);
        screen().updateFpsAndPing();
    }
};

struct PingCase {
    const char* name;
    double roundTrip;
    std::string text;
    float r, g, b;
};

const PingCase kPingCases[] = {
    {"below_half_a_millisecond", 0.0004, "ping: <1ms", 0.42f, 0.62f, 0.42f},
    {"half_a_millisecond_rounds_up", 0.0005, "ping: 1ms", 0.42f, 0.62f, 0.42f},
    {"just_under_200_ms_reads_200", 0.1992, "ping: 200ms", 0.87f, 0.78f, 0.62f},
    {"half_a_second", 0.5, "ping: 500ms", 0.87f, 0.42f, 0.42f},
};

class HudPing : public Hud, public ::testing::WithParamInterface<PingCase> {};

TEST_P(HudPing, showsRoundTripInMillisecondsWithItsColour) {
    const PingCase& c = GetParam();
    screen().pingText.show();
    game->roundTripTime = c.roundTrip;
    refreshAfter(0.6);
    EXPECT_EQ(screen().pingText.getText(), c.text);
    expectColour(screen().pingText, c.r, c.g, c.b);
}

INSTANTIATE_TEST_SUITE_P(Hud, HudPing, ::testing::ValuesIn(kPingCases), caseName<PingCase>);

TEST_F(Hud, pingRefreshesOncePerPeriodWithTheFpsTextHidden) {
    GameUiScreen& ui = screen();
    ui.fpsText.hide();
    ui.pingText.show();
    game->roundTripTime = 0.05;
    // At 0.4 s the period has not passed, so the text stays empty. The further 0.2 s below brings
    // the total to 0.6 s, and a 0.05 s round trip then shows as 50ms. The hidden FPS text is never
    // written.
    refreshAfter(0.4);
    EXPECT_EQ(ui.pingText.getText(), "");
    advance(0.2);
    ui.updateFpsAndPing();
    EXPECT_EQ(ui.pingText.getText(), "ping: 50ms");
    EXPECT_EQ(ui.fpsText.getText(), "");
}

TEST_F(Hud, fpsCountsFramesOverThePeriod) {
    GameUiScreen& ui = screen();
    ui.fpsText.show();
    ui.fpsTimer.restart();
    // These 29 frames pass with no time advanced, so no period ends and the text stays empty.
    for (int frame = 0; frame < 29; ++frame) {
        ui.updateFpsAndPing();
    }
    EXPECT_EQ(ui.fpsText.getText(), "");
    // The 30th frame ends a 0.6 s span, and 30 / 0.6 = 50. After the report the frame count starts
    // again from zero.
    advance(0.6);
    ui.updateFpsAndPing();
    EXPECT_EQ(ui.fpsText.getText(), "FPS: 50");
    EXPECT_EQ(ui.fpsFrameCount, 0u);
}

TEST_F(Hud, fpsPeriodOutOfRangeTakesTheDefault) {
    ConfigMgr& config = *ConfigMgr::getInstance();
    // The configured period is restored at the end so later tests read the original value.
    const std::string kept = config.getValue(ConfigKey::FPS_PERIOD);
    // Zero, a negative, NaN and infinity each leave the 0.5 s default. Only 0.25, a positive
    // finite value, is taken.
    for (const char* text : {"0", "-2", "nan", "inf", "0.25"}) {
        SCOPED_TRACE(text);
        config.setValue(ConfigKey::FPS_PERIOD, text, false);
        // The field is zeroed before each step so the checked value is the one this step sets from
        // the configuration.
        screen().fpsPeriod = 0.0;
        screen().updateFpsAndPing();
        EXPECT_DOUBLE_EQ(screen().fpsPeriod, std::string(text) == "0.25" ? 0.25 : 0.5);
    }
    config.setValue(ConfigKey::FPS_PERIOD, kept, false);
}

TEST_F(Hud, clockShowsTheSecondOfTheServersMinute) {
    GameUiScreen& ui = screen();
    ui.clockText.show();
    // 125 s is 2 minutes and 5 seconds, so the clock reads 5.
    ui.syncClock(125.0);
    ui.updateInterfaceClock();
    EXPECT_EQ(ui.clockText.getText(), "5");
    // The fixed notation rounds: 59.6 s reads 60 until the minute wraps.
    ui.syncClock(59.6);
    ui.updateInterfaceClock();
    EXPECT_EQ(ui.clockText.getText(), "60");
    // 59.6 + 0.5 = 60.1 s, which wraps to 0.1 s of the next minute and reads 0.
    advance(0.5);
    ui.updateInterfaceClock();
    EXPECT_EQ(ui.clockText.getText(), "0");
}

TEST_F(Hud, clockIgnoresAPingTimeThatIsNotANumber) {
    GameUiScreen& ui = screen();
    ui.clockText.show();
    ui.syncClock(30.0);
    // Neither NaN nor infinity replaces the 30 s synced before them, so the clock still reads 30.
    ui.syncClock(std::nan(""));
    ui.syncClock(std::numeric_limits<double>::infinity());
    ui.updateInterfaceClock();
    EXPECT_EQ(ui.clockText.getText(), "30");
}

TEST_F(Hud, locationShowsMapNameAndTileRoundedDown) {
    GameUiScreen& ui = screen();
    ui.setMapName("Ashfall");
    const struct {
        double x, z;
        std::string text;
    } cases[] = {
        {104.9, 37.2, "Ashfall (104,37)"},
        {-0.5, 3.0, "Ashfall (-1,3)"},
    };
    // Tiles round down, not toward zero: 104.9 gives 104 and -0.5 gives -1. The height kGround
    // does not appear in the text.
    for (const auto& c : cases) {
        game->player.position = Vec3d(c.x, kGround, c.z);
        ui.updateHud(ui.now());
        EXPECT_EQ(ui.locationText.getText(), c.text);
    }
}

TEST_F(Hud, ctrlShowsTheExperienceDetailButCtrlAltTheMap) {
    GameUiScreen& ui = screen();
    ui.setMapName("Ashfall");
    game->player.position = Vec3d(5.0, kGround, 6.0);
    game->player.experience = 0;
    // Ctrl alone replaces the location with the experience detail. The check uses only its "0 / "
    // prefix, since experience is 0.
    window.keys[vk::Control] = true;
    ui.updateHud(ui.now());
    EXPECT_EQ(ui.locationText.getText().rfind("0 / ", 0), 0u) << ui.locationText.getText();
    // Adding Alt (vk::Menu) to the held Ctrl brings back the map name and tile.
    window.keys[vk::Menu] = true;
    ui.updateHud(ui.now());
    EXPECT_EQ(ui.locationText.getText(), "Ashfall (5,6)");
}

struct ExperienceCase {
    const char* name;
    uint64_t experience, levelStart, levelEnd;
    std::string text;
    double fraction;
};

// Worked case: 11250 - 10000 = 1250 of a 5000 span, which is 25%. Experience below the start
// counts as 0. A level end that is not above its start gives a 0 span, a 0% text and a 0 fill,
// while the earned 2,000 still shows. Numbers take comma thousands separators.
const ExperienceCase kExperienceCases[] = {
    {"quarter_into_the_level", 11250, 10000, 15000, "1,250 / 5,000 (25%)", 0.25},
    {"below_the_level_start", 9000, 10000, 15000, "0 / 5,000 (0%)", 0.0},
    {"next_level_not_above", 12000, 10000, 10000, "2,000 / 0 (0%)", 0.0},
    {"at_the_start", 10000, 10000, 15000, "0 / 5,000 (0%)", 0.0},
};

TEST(HudExperience, detailTextAndFillFollowTheLevelSpan) {
    for (const ExperienceCase& c : kExperienceCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hudExperienceText(c.experience, c.levelStart, c.levelEnd), c.text);
        EXPECT_DOUBLE_EQ(hudExperienceFraction(c.experience, c.levelStart, c.levelEnd), c.fraction);
    }
}

TEST_F(Hud, experienceBelowTheLevelStartGivesAnEmptyBar) {
    GameUiScreen& ui = screen();
    game->player.setLevel(5);
    // This assertion guards the unsigned subtraction below, which would wrap around at a level
    // start of 0.
    ASSERT_GT(game->player.currentLevelExperience(), 0u);
    game->player.experience = game->player.currentLevelExperience() - 1;
    window.keys[vk::Control] = true;
    ui.updateHud(ui.now());
    // One point below the level start gives a zero-width fill and a detail text running from 0 to
    // (0%), matching the free-function case above.
    EXPECT_FLOAT_EQ(cropOf(ui.expBar).width, 0.0f);
    const std::string text = ui.locationText.getText();
    EXPECT_EQ(text.rfind("0 / ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "(0%)") << text;
}

TEST_F(Hud, hungerFillShowsWhatIsLeft) {
    GameUiScreen& ui = screen();
    const struct {
        uint8_t hunger;
        float x;
    } cases[] = {{0, 0.0f}, {25, 0.25f}, {100, 1.0f}, {255, 1.0f}};
    // Hunger sets the crop's left edge as a fraction of 100, capped at 1, so 25 gives 0.25 and 255
    // reads the same as 100. The width is always the remainder, 1 - x.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.hunger));
        game->player.hunger = c.hunger;
        ui.updateHud(ui.now());
        EXPECT_FLOAT_EQ(cropOf(ui.hungerBar).x, c.x);
        EXPECT_FLOAT_EQ(cropOf(ui.hungerBar).width, 1.0f - c.x);
    }
}

TEST_F(Hud, vitalFillsShrinkFromTheLeftBetweenTheCaps) {
    GameUiScreen& ui = screen();
    Player& p = game->player;
    p.setHp(p.getMaxHp());
    p.setMp(0);
    p.setSp(p.getMaxSp());
    ui.updateHud(ui.now());
    // A full bar starts its crop at about 0.0933 and an empty one at 0.9, so the fills move
    // between those two edges rather than between 0 and 1.
    EXPECT_NEAR(cropOf(ui.hpBar).x, 0.0933333, 1e-6);
    EXPECT_NEAR(cropOf(ui.mpBar).x, 0.9, 1e-6);
    EXPECT_NEAR(cropOf(ui.spBar).x, 0.0933333, 1e-6);
    // The bar text is the current value followed by eight spaces.
    EXPECT_EQ(ui.hpBar.getText(), std::to_string(p.getHp()) + "        ");
    EXPECT_EQ(ui.mpBar.getText(), "0        ");
}

TEST_F(Hud, vitalMaximumOfZeroReadsAsEmpty) {
    HudPlayer zero;
    zero.maxima = 0;
    GameUiScreen& ui = screen();
    ui.player = &zero;
    ui.updateHud(ui.now());
    // With every maximum at 0, each fill reads as empty at 0.9 and its width stays finite, so no
    // division by the zero maximum reaches the crop.
    for (const LabelGfx* fill : {&ui.hpBar, &ui.mpBar, &ui.spBar}) {
        EXPECT_NEAR(cropOf(*fill).x, 0.9, 1e-6);
        EXPECT_TRUE(std::isfinite(cropOf(*fill).width));
    }
    // The screen is pointed back at the game's player so it keeps no pointer to the local one once
    // that goes out of scope.
    ui.player = &game->player;
}

// Out of battle, the first texture shows whatever Alt, safety and critical say. In battle, safe
// mode picks the fourth texture instead of the second. Alt with a ready critical moves either one
// a step on, to the third or the fifth. Alt without a ready critical changes nothing.
struct BattleCase {
    const char* name;
    bool battle, safe, alt, critical;
    int texture;
};

// battleTextures hold 343, 341, 342, 344, 345 in that order; the test gives
// them the stand-ins 10 to 14.
const BattleCase kBattleCases[] = {
    {"peace", false, false, true, true, 10},
    {"peace_in_safe_mode", false, true, false, false, 10},
    {"battle", true, false, false, true, 11},
    {"battle_alt_critical", true, false, true, true, 12},
    {"battle_alt_without_critical", true, false, true, false, 11},
    {"safe", true, true, false, false, 13},
    {"safe_alt_critical", true, true, true, true, 14},
};

class HudBattle : public Hud, public ::testing::WithParamInterface<BattleCase> {};

TEST_P(HudBattle, imageFollowsModeSafetyAndCritical) {
    const BattleCase& c = GetParam();
    HudPlayer p;
    p.battleMode = c.battle;
    p.critical = c.critical;
    p.criticalAttacks = 3;
    GameUiScreen& ui = screen();
    ui.player = &p;
    // Distinct ids let the expected texture tell which of the five entries was chosen.
    ui.battleTextures = {10, 11, 12, 13, 14};
    game->safeMode = c.safe;
    window.keys[vk::Menu] = c.alt;
    ui.updateHud(ui.now());
    EXPECT_EQ(ui.battleButton.image.texture, static_cast<uint32_t>(c.texture));
    // In every case the text is six spaces followed by the criticalAttacks count, 3.
    EXPECT_EQ(ui.battleButton.getText(), "      3");
    if (c.critical) {
        expectColour(ui.battleButton, 0.5f, 0.2f, 0.2f);
    } else {
        expectColour(ui.battleButton, 0.5f, 0.4f, 0.4f);
    }
    ui.player = &game->player;
}

INSTANTIATE_TEST_SUITE_P(Hud, HudBattle, ::testing::ValuesIn(kBattleCases),
                         caseName<BattleCase>);

TEST_F(Hud, chatEntryLineBlinksItsCursorEveryHalfSecond) {
    GameUiScreen& ui = screen();
    ui.chatEntryText = "abcd";
    ui.chatEntryCursor = 2;
    ui.updateChatEntryLine(0.2);
    // The label starts with two spaces and shows the cursor as "_" at position 2, between "ab" and
    // "cd".
    EXPECT_EQ(ui.chatEntryLabel.getText(), "  ab_cd");
    // The cursor blinks in half-second phases. At 0.2 s and 1.1 s the time falls in phases 0 and
    // 2, which show "_". At 0.7 s it falls in phase 1, which shows two spaces in the cursor's
    // place.
    ui.updateChatEntryLine(0.7);
    EXPECT_EQ(ui.chatEntryLabel.getText(), "  ab  cd");
    ui.updateChatEntryLine(1.1);
    EXPECT_EQ(ui.chatEntryLabel.getText(), "  ab_cd");
}

TEST_F(Hud, levelUpButtonPulsesWhilePointsAreFreeAndHidesWithout) {
    GameUiScreen& ui = screen();
    Player& p = game->player;
    p.level = 10;
    // Level 10 must leave free stat points, or the pulse could not be checked.
    ASSERT_GT(p.freeStatPoints(), 0u);
    ui.levelUpButton.show();
    ui.updateLevelUpButton(0.25);
    // The red channel pulses: 3.0 at 0.25 s, then back to 1.0 at 0.75 s.
    EXPECT_NEAR(ui.levelUpButton.color.r, 3.0, 1e-5);
    ui.updateLevelUpButton(0.75);
    EXPECT_NEAR(ui.levelUpButton.color.r, 1.0, 1e-5);
    // Putting every free point into strength brings the free count to 0, after which the button
    // hides.
    p.strength = static_cast<uint16_t>(p.strength + p.freeStatPoints());
    ASSERT_EQ(p.freeStatPoints(), 0u);
    ui.updateLevelUpButton(1.0);
    EXPECT_TRUE(ui.levelUpButton.hidden);
}

TEST_F(Hud, deathShowsTheDeathDialogAndLifeHidesIt) {
    GameUiScreen& ui = screen();
    ui.deathDialog.hide();
    ui.player->setHp(0);
    ASSERT_TRUE(ui.player->isDead());
    // The dialog shows on the first frame of a death, with the died texts.
    ui.update();
    EXPECT_FALSE(ui.deathDialog.hidden);
    EXPECT_EQ(ui.deathDialog.message.getText(), "You have died!");
    // A revive offer keeps its texts while the player stays dead.
    ui.onRevived();
    ui.update();
    EXPECT_FALSE(ui.deathDialog.hidden);
    EXPECT_NE(ui.deathDialog.message.getText(), "You have died!");
    // Restoring full HP ends the death, so the next update hides the dialog.
    ui.player->setHp(ui.player->getMaxHp());
    ui.update();
    EXPECT_TRUE(ui.deathDialog.hidden);
    // The next death starts again from the died texts.
    ui.player->setHp(0);
    ui.update();
    EXPECT_FALSE(ui.deathDialog.hidden);
    EXPECT_EQ(ui.deathDialog.message.getText(), "You have died!");
}

}  // namespace
