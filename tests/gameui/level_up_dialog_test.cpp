// The level-up dialog on a headless interface in the world: its pending
// stat values, both text blocks and the one restat request of "Ok".

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gameui/ui_fixture.h"
#include "gfx/input_listener.h"
#include "gfx/text_gfx.h"
#include "net/msg/equipment_msgs.h"
#include "world/player.h"

namespace {

// Index order of the six-stat arrays, shared by setPlayer, the button arrays and currentValues.
enum Stat : size_t { STR, VIT, DEX, INT, MAG, CHR };

// Line prefixes of the current block: white for a value equal to the player's, red for a changed
// pending value.
const std::string kWhite = colorCode(255, 255, 255, 255);
const std::string kRed = colorCode(255, 25, 25, 255);

class LevelUpDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        game->inWorld = true;
    }

public:
    LevelUpDialog& dialog() { return screen().levelUpDialog; }

    // A player of that level with the six stats in stat order.
    void setPlayer(uint16_t level, std::array<uint16_t, 6> stats) {
        Player& own = game->player;
        own.level = level;
        own.strength = stats[STR];
        own.vitality = stats[VIT];
        own.dexterity = stats[DEX];
        own.intelligence = stats[INT];
        own.magic = stats[MAG];
        own.charisma = stats[CHR];
    }

    // Each press goes through the child-click handler with that stat's button.
    void plus(Stat s, int times = 1) {
        for (int i = 0; i < times; ++i) {
            dialog().onChildClicked(dialog().plusButtons[s].get());
        }
    }

    void minus(Stat s, int times = 1) {
        for (int i = 0; i < times; ++i) {
            dialog().onChildClicked(dialog().minusButtons[s].get());
        }
    }

    void ok() { dialog().onChildClicked(&dialog().okButton); }

    std::vector<AesRestatRequestMsg> requests() { return sentOf<AesRestatRequestMsg>(); }

    // The free-points line of the base block.
    std::string freeLine() {
        // The base block starts with the free points and then lists the six stats, one per line.
        const std::string text = dialog().baseBlock.getText();
        return text.substr(0, text.find('\n'));
    }

    // The current block's line of a stat, colour code included.
    std::string currentLine(Stat s) {
        const std::string text = dialog().currentBlock.getText();
        size_t start = 0;
        // Skips one newline per earlier stat, so INT (3) starts after the third line break.
        for (size_t i = 0; i < s; ++i) {
            start = text.find('\n', start) + 1;
        }
        return text.substr(start, text.find('\n', start) - start);
    }
};

TEST_F(LevelUpDialogTest, showsTheFreePointsAndThePlayersStats) {
    setPlayer(5, {11, 12, 13, 14, 15, 16});
    // The cases fit free points = 3 × level + 67 − stat total: 15 + 67 − 81 = 1.
    ASSERT_EQ(game->player.freeStatPoints(), 1u);
    dialog().show();
    EXPECT_FALSE(dialog().hidden);
    EXPECT_EQ(dialog().baseBlock.getText(), "1\n11\n12\n13\n14\n15\n16\n");
    // Every line starts white, since nothing is pending yet.
    EXPECT_EQ(dialog().currentBlock.getText(), kWhite + "11\n" + kWhite + "12\n" + kWhite +
                                                   "13\n" + kWhite + "14\n" + kWhite + "15\n" +
                                                   kWhite + "16\n");
}

// --- The buttons ---

struct Step {
    Stat stat;
    // +1 for "+", -1 for "-".
    int direction;
};

struct ButtonCase {
    const char* name;
    uint16_t level;
    std::array<uint16_t, 6> stats;
    std::vector<Step> steps;
    // Pending values, signed 16-bit.
    std::array<int16_t, 6> current;
    std::string freeLine;
};

// Free points follow 3 × level + 67 − total, minus points spent. At level 100, 300 + 67 − 249 =
// 118; STR goes 199→200, the second plus is refused at 200, VIT goes to 11, leaving 116. Minus
// never goes below 10 or the player's own value.
const ButtonCase kButtonCases[] = {
    {"plusDoesNothingWithoutFreePoints", 1, {20, 10, 10, 10, 10, 10},
     {{STR, 1}, {VIT, 1}, {DEX, 1}, {INT, 1}, {MAG, 1}, {CHR, 1}},
     {20, 10, 10, 10, 10, 10}, "0"},
    {"plusStopsAtTwoHundred", 100, {199, 10, 10, 10, 10, 10},
     {{STR, 1}, {STR, 1}, {VIT, 1}},
     {200, 11, 10, 10, 10, 10}, "116"},
    {"minusStopsAtTen", 1, {10, 10, 10, 10, 10, 10},
     {{VIT, 1}, {VIT, 1}, {VIT, -1}, {VIT, -1}, {VIT, -1}},
     {10, 10, 10, 10, 10, 10}, "10"},
    {"minusStopsAtThePlayersValue", 5, {15, 10, 10, 10, 10, 10},
     {{STR, -1}, {STR, 1}, {STR, -1}, {STR, -1}},
     {15, 10, 10, 10, 10, 10}, "17"},
    {"oneOfFivePointsSpentLeavesFour", 1, {15, 10, 10, 10, 10, 10},
     {{DEX, 1}},
     {15, 10, 11, 10, 10, 10}, "4"},
    // 3 x 11000 + 67 - 60 free points wrap to a negative 16-bit count.
    {"freePointsAreSixteenBits", 11000, {10, 10, 10, 10, 10, 10},
     {{STR, 1}},
     {10, 10, 10, 10, 10, 10}, "-32529"},
};

class LevelUpDialogButtons : public LevelUpDialogTest,
                       public ::testing::WithParamInterface<ButtonCase> {};

// Only pending values change; the player's stats keep the server's values.
TEST_P(LevelUpDialogButtons, changeOnlyThePendingValuesWithinTheirBounds) {
    const ButtonCase& c = GetParam();
    setPlayer(c.level, c.stats);
    dialog().show();
    for (const Step& step : c.steps) {
        if (step.direction > 0) {
            plus(step.stat);
        } else {
            minus(step.stat);
        }
    }
    EXPECT_EQ(dialog().currentValues, c.current);
    EXPECT_EQ(freeLine(), c.freeLine);
    EXPECT_EQ(game->player.strength, c.stats[STR]) << "the player waits for the server";
}

INSTANTIATE_TEST_SUITE_P(LevelUpDialog, LevelUpDialogButtons, ::testing::ValuesIn(kButtonCases),
                         caseName<ButtonCase>);

// --- "Ok" ---

TEST_F(LevelUpDialogTest, okRequestsThePendingValuesOnce) {
    setPlayer(1, {10, 10, 10, 10, 10, 10});
    dialog().show();
    plus(STR, 2);
    minus(STR);
    // 10 + 2 − 1 = 11, red as changed; VIT is untouched and stays white.
    EXPECT_EQ(currentLine(STR), kRed + "11");
    EXPECT_EQ(currentLine(VIT), kWhite + "10");
    ok();
    EXPECT_TRUE(dialog().hidden);
    const std::vector<AesRestatRequestMsg> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    // The request holds all six pending values in stat order.
    EXPECT_EQ(sent[0], AesRestatRequestMsg(11, 10, 10, 10, 10, 10));
    EXPECT_EQ(currentLine(STR), kRed + "11") << "red until the dialog is opened again";
}

TEST_F(LevelUpDialogTest, okWithoutAChangeOnlyHides) {
    setPlayer(1, {10, 10, 10, 10, 10, 10});
    dialog().show();
    plus(MAG, 3);
    // Back to the player's values, so Ok finds no change and sends nothing.
    minus(MAG, 3);
    ok();
    EXPECT_TRUE(dialog().hidden);
    EXPECT_TRUE(requests().empty());
}

TEST_F(LevelUpDialogTest, okSendsNothingForAValueBeyondEightBits) {
    // 300 does not fit in eight bits; the free points (600 + 67 − 350 = 317) still allow the VIT
    // plus.
    setPlayer(200, {300, 10, 10, 10, 10, 10});
    dialog().show();
    plus(VIT);
    testing::internal::CaptureStderr();
    ok();
    const std::string err = testing::internal::GetCapturedStderr();
    // Ok logs one error line and drops the request instead of sending it.
    EXPECT_EQ(errorLines(err).size(), 1u) << err;
    EXPECT_TRUE(dialog().hidden);
    EXPECT_TRUE(requests().empty());
}

// --- Clicks, reopening and the server's values ---

TEST_F(LevelUpDialogTest, aDoubleClickCountsAsASecondClick) {
    setPlayer(1, {10, 10, 10, 10, 10, 10});
    dialog().show();
    // The picked object is the INT plus button, so the double click is read as a second press on
    // it: 10 → 11 → 12.
    window.pickedObjId = static_cast<uint32_t>(dialog().plusButtons[INT]->getObjId());
    plus(INT);
    MouseState mouse;
    EXPECT_TRUE(dialog().doubleClick(mouse));
    EXPECT_EQ(dialog().currentValues[INT], 12);
}

TEST_F(LevelUpDialogTest, reopeningDropsThePendingValues) {
    setPlayer(1, {10, 10, 10, 10, 10, 10});
    dialog().show();
    plus(CHR, 4);
    // Hiding and showing again resets the pending values to the player's.
    dialog().hide();
    dialog().show();
    EXPECT_EQ(dialog().currentValues[CHR], 10);
    EXPECT_EQ(freeLine(), "10");
}

TEST_F(LevelUpDialogTest, statsRaisedByTheServerReplaceSmallerPendingValuesAtTheNextClick) {
    setPlayer(1, {10, 10, 10, 10, 10, 10});
    dialog().show();
    plus(STR, 2);
    // The server's 15 passes the pending 12.
    game->player.strength = 15;
    plus(VIT);
    // The VIT click takes the server's 15 for STR and is not counted itself: VIT stays 10, and 3 +
    // 67 − 65 leaves 5 free; STR turns white as it now equals the player's value.
    EXPECT_EQ(dialog().currentValues, (std::array<int16_t, 6>{15, 10, 10, 10, 10, 10}));
    EXPECT_EQ(freeLine(), "5");
    EXPECT_EQ(currentLine(STR), kWhite + "15");
}

}  // namespace
