// The interface screen's world entry without GL: every entry, the second
// after a leave too, ends in the same reset; the level-up button follows
// the free stat points.

#include <algorithm>
#include <string>
#include <vector>

#include "ui_fixture.h"

namespace {

constexpr int32_t kBagHideSound = 5;

class GameUiScreenEntry : public InWorldUiTest {
protected:
    // Opens what a session leaves open: dialogs, texts, lines and a countdown.
    void scatter() {
        GameUiScreen& ui = screen();
        for (LabelGfx* open : std::initializer_list<LabelGfx*>{
                 &ui.chatEntryLabel, &ui.systemDialog, &ui.chatDialog, &ui.skillsDialog,
                 &ui.spellsDialog, &ui.characterDialog, &ui.levelUpDialog, &ui.dropDialog,
                 &ui.deathDialog, &ui.giveOrTradeDialog, &ui.mapDialog, &ui.partyDialog,
                 &ui.hotkeyDialog, &ui.manuDialog, &ui.alchemyDialog, &ui.questDialog,
                 &ui.fpsText, &ui.pingText, &ui.clockText, &ui.fishingBar}) {
            open->show();
        }
        ui.bagDialog.DialogGfx::show();
        ui.helpDialog.hide();
        ui.addSystemMessage("a system line");
        ui.addLoudMessage("a loud line");
        ui.chatEntryText = "half typed";
        ui.chatEntryCursor = 4;
        ui.chatPrefix = "$";
        ui.startLogoutCountdown(10.0);
        ui.lastPressedObjId = 7;
    }

    void expectEntryState() {
        GameUiScreen& ui = screen();
        EXPECT_FALSE(ui.helpDialog.hidden);
        const struct {
            const char* name;
            const LabelGfx* widget;
        } shut[] = {
            {"chat entry", &ui.chatEntryLabel}, {"system", &ui.systemDialog},
            {"chat", &ui.chatDialog},           {"skills", &ui.skillsDialog},
            {"spells", &ui.spellsDialog},       {"character", &ui.characterDialog},
            {"level up", &ui.levelUpDialog},    {"bag", &ui.bagDialog},
            {"drop", &ui.dropDialog},           {"death", &ui.deathDialog},
            {"give or trade", &ui.giveOrTradeDialog}, {"map", &ui.mapDialog},
            {"party", &ui.partyDialog},         {"hot keys", &ui.hotkeyDialog},
            {"manufacture", &ui.manuDialog},    {"alchemy", &ui.alchemyDialog},
            {"quest", &ui.questDialog},
            {"fps", &ui.fpsText},               {"ping", &ui.pingText},
            {"clock", &ui.clockText},           {"fishing", &ui.fishingBar},
        };
        for (const auto& s : shut) {
            EXPECT_TRUE(s.widget->hidden) << s.name;
        }
        EXPECT_TRUE(ui.systemMessages.empty());
        EXPECT_TRUE(ui.loudMessages.empty());
        EXPECT_EQ(ui.systemMessageArea.getText(), "");
        EXPECT_EQ(ui.loudMessageArea.getText(), "");
        EXPECT_EQ(ui.chatEntryText, "");
        EXPECT_EQ(ui.chatEntryCursor, 0u);
        EXPECT_EQ(ui.chatPrefix, "");
        EXPECT_EQ(ui.logoutDeadline.load(), 0.0);
        EXPECT_EQ(ui.lastPressedObjId, -1);
    }

    size_t bagHideSounds(size_t from) {
        const std::vector<int32_t> played = soundsPlayed(from);
        return static_cast<size_t>(std::count(played.begin(), played.end(), kBagHideSound));
    }
};

TEST_F(GameUiScreenEntry, everyEntryEndsInTheSameResetWithOneBagSound) {
    GameUiScreen& ui = screen();
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        scatter();
        const size_t before = engine->voices.size();
        ui.onEnter();
        expectEntryState();
        EXPECT_EQ(bagHideSounds(before), 1u);
        ui.onLeave();
    }
}

TEST_F(GameUiScreenEntry, levelUpButtonShowsOnlyWithFreeStatPoints) {
    GameUiScreen& ui = screen();
    Player& p = game->player;
    p.level = 10;
    ASSERT_GT(p.freeStatPoints(), 0u);
    ui.onEnter();
    EXPECT_FALSE(ui.levelUpButton.hidden);
    ui.onLeave();

    p.strength = static_cast<uint16_t>(p.strength + p.freeStatPoints());
    ASSERT_EQ(p.freeStatPoints(), 0u);
    ui.onEnter();
    EXPECT_TRUE(ui.levelUpButton.hidden);
    // A level gained later shows it again only with points to spend.
    ui.showLevelUpButton();
    EXPECT_TRUE(ui.levelUpButton.hidden);
    p.level = 11;
    ui.showLevelUpButton();
    EXPECT_FALSE(ui.levelUpButton.hidden);
}

}  // namespace
