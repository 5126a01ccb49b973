// The quest dialog on a headless game screen with the real interface: quest
// lists through the message pump into the quest map, the list and its
// filter, the detail and rewards views, the reward choice, the requests the
// buttons send and the giver's dialog closing as the player walks away.

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gameui/ui_fixture.h"
#include "net/msg/party_quest_msgs.h"
#include "world/item_icon.h"
#include "world/quest.h"

namespace {

// Noon UTC of 2026-03-14: no midnight can fall between the stamp of the
// daily count and its reading.
std::time_t fixedDate() {
    // Handed to setQuestDateClock in place of the current time, so every test reads the same day
    // and the daily quest count it sets up is never reset between setting and reading.
    return 1773489600;
}

// A quest open to all three towns and to levels 1 to 180, with 10 required. Each list test changes
// only the one field whose filter it checks. The description feeds the expected detail texts,
// which end "Available for lvls 1 to 180", a blank line, then "Bring wolf pelts.".
std::unique_ptr<Quest> questOf(uint32_t id, const std::string& title) {
    auto quest = std::make_unique<Quest>();
    quest->id = id;
    quest->title = title;
    quest->description = "Bring wolf pelts.";
    quest->TownNeutral = true;
    quest->Town1 = true;
    quest->Town2 = true;
    quest->requirementAmt = 10;
    quest->lvlMin = 1;
    quest->lvlMax = 180;
    return quest;
}

// Quest dialog tests on the screen's dialog. The helpers feed quest lists and quest state into the
// game, read the rows and detail text after a frame, click widgets as the pointer would, and read
// back the quest requests sent.
class QuestDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Fixed before any test reads the daily count, so its stamp and its reading fall on the
        // same day. TearDown hands the clock back by passing nullptr.
        setQuestDateClock(fixedDate);
        // Past the quest requests' spacing, which counts from time 0.
        advance(1.0);
    }

    void TearDown() override {
        setQuestDateClock(nullptr);
        UiTest::TearDown();
    }

public:
    QuestDialog& quests() { return screen().questDialog; }

    // Sends the quests in one list message through the pump.
    void receive(const std::vector<const Quest*>& listed) {
        // All the given quests travel in one list message, so a test can also show how a later
        // list merges with the quests the map already holds. apply runs it through the pump like a
        // received message.
        AesQuestListMsg list;
        for (const Quest* quest : listed) {
            list.addQuest(*quest);
        }
        apply(list);
    }

    void receive(const Quest& quest) { receive(std::vector<const Quest*>{&quest}); }

    // The player's quest state: these quests active with their progress,
    // the pending ones counted complete by the server.
    void setActive(const std::vector<std::pair<uint16_t, uint16_t>>& active,
                   const std::vector<uint16_t>& pending = {},
                   const std::vector<uint16_t>& completed = {}, uint8_t dailyDone = 0) {
        QuestStateBlock block;
        // Every slot starts free, so only the given quests count as active. They fill the slots in
        // order from 0, and the list must be no longer than the block's slots.
        block.activeIds.fill(kFreeQuestSlot);
        for (size_t i = 0; i < active.size(); ++i) {
            block.activeIds[i] = active[i].first;
            block.progress[i] = active[i].second;
        }
        for (const uint16_t id : pending) {
            // Pending and completed are bit sets with one bit per quest id. Id 13 sets bit 5 of
            // byte 1, since 13 >> 3 is 1 and 13 & 7 is 5.
            block.pending[id >> 3] |= static_cast<uint8_t>(1U << (id & 7));
        }
        for (const uint16_t id : completed) {
            block.completed[id >> 3] |= static_cast<uint8_t>(1U << (id & 7));
        }
        // The daily quests done today, which the title subtracts from the screen's daily limit.
        block.dailyCount = dailyDone;
        (void)game->player.updateQuests(block);
    }

    // The rows the list holds after a frame, with their selectable flags.
    std::vector<std::string> rows() {
        // A frame of the dialog rebuilds its rows from the quest map and the player's quest state,
        // so rows read after it reflect what was just received.
        quests().update();
        return quests().questList.rowTexts;
    }

    // A click on the list's row r (of the first ten), as the pointer picks it.
    void clickRow(size_t r) {
        // Only the first ten rows have widgets, so r must be below ten. The click carries both the
        // picked object id and the widget, as a real pointer click does.
        ButtonGfx& row = *quests().questList.rowWidgets[r];
        window.pickedObjId = static_cast<uint32_t>(row.getObjId());
        quests().onChildClicked(&row);
        quests().update();
    }

    void click(LabelGfx& child) {
        window.pickedObjId = static_cast<uint32_t>(child.getObjId());
        quests().onChildClicked(&child);
        quests().update();
    }

    // The detail text after a row click, in the view named.
    std::string detailOf(size_t r, bool rewardsView) {
        clickRow(r);
        // The toggle reads "View Description" while the rewards are shown. One click switches only
        // when the current view is not the one asked for.
        const bool onRewards = quests().viewToggle.getText() == "View Description";
        if (onRewards != rewardsView) {
            click(quests().viewToggle);
        }
        return quests().description.getText();
    }

    // Every quest request the dialog has sent so far, in order.
    std::vector<AesQuestRequestMsg> requests() { return sentOf<AesQuestRequestMsg>(); }
};

// --- The list ---

struct TitleCase {
    const char* name;
    bool giver;
    uint8_t limit;
    uint8_t done;
    const char* title;
};

class QuestDialogTitle : public QuestDialogTest, public ::testing::WithParamInterface<TitleCase> {};

// The title shows the limit minus those done, and never goes below zero. Limit 5 with 2 done
// leaves 3, and 4 done against a limit of 2 leaves 0. Giver mode heads "Available Quests", the
// plain list "Current Quests", and exactly one left uses the singular.
TEST_P(QuestDialogTitle, countsTheDailyQuestsLeftToday) {
    const TitleCase& c = GetParam();
    screen().setDailyQuestLimit(c.limit);
    setActive({}, {}, {}, c.done);
    if (c.giver) {
        screen().openQuestGiver();
    } else {
        quests().show();
    }
    quests().update();
    EXPECT_EQ(quests().title.getText(), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    QuestDialog, QuestDialogTitle,
    ::testing::Values(TitleCase{"oneLeft", true, 1, 0, "Available Quests (1 daily quest left)"},
                      TitleCase{"threeLeft", false, 5, 2, "Current Quests (3 daily quests left)"},
                      TitleCase{"moreDoneThanTheLimit", true, 2, 4,
                                "Available Quests (0 daily quests left)"}),
    caseName<TitleCase>);

// With no quests the giver list holds one placeholder row that cannot be selected. Clicking it
// leaves the selection at -1 and keeps the list shown. Reopening through show gives the current
// list, which has its own placeholder.
TEST_F(QuestDialogTest, anEmptyListSaysSoAndItsRowSelectsNothing) {
    screen().openQuestGiver();
    EXPECT_EQ(rows(), std::vector<std::string>{"Nothing Available"});
    EXPECT_FALSE(quests().questList.rowFlags[0]);
    clickRow(0);
    EXPECT_EQ(quests().selectedQuest, -1);
    EXPECT_FALSE(quests().questList.hidden);

    quests().hide();
    quests().show();
    EXPECT_EQ(rows(), std::vector<std::string>{"No Active Quests"});
}

// The player is in town 1. Quest 11 is closed to town 1 and quest 12 needs level 20, so both are
// left out. Quest 13 is completed and gone, while completed daily quest 14 is still offered.
// Active quest 15 shows with its progress 3/10 despite its level, and it is the only row of the
// current list.
TEST_F(QuestDialogTest, theGiverListsWhatThePlayerMayTakeAndTheCurrentListOnlyActiveQuests) {
    game->player.town = 1;
    auto open = questOf(10, "Open");
    auto otherTown = questOf(11, "Other Town");
    otherTown->Town1 = false;
    auto tooHigh = questOf(12, "Too High");
    tooHigh->lvlMin = 20;
    auto doneOnce = questOf(13, "Done Once");
    auto doneDaily = questOf(14, "Done Daily");
    doneDaily->isDaily = true;
    // Active although the level no longer fits: active quests always show.
    auto activeHigh = questOf(15, "Active High");
    activeHigh->lvlMin = 20;
    receive({open.get(), otherTown.get(), tooHigh.get(), doneOnce.get(), doneDaily.get(),
             activeHigh.get()});
    setActive({{15, 3}}, {}, {13, 14});

    screen().openQuestGiver();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Open", "Done Daily", "Active High (3/10)"}));
    quests().hide();
    quests().show();
    EXPECT_EQ(rows(), std::vector<std::string>{"Active High (3/10)"});
}

// Two rows with the same title must still map to their own ids. Row 1 selects 30, and Accept sends
// quest 30 with accept set and reward choice 255, then clears the selection back to -1.
TEST_F(QuestDialogTest, equalTitlesSelectTheirOwnQuest) {
    auto first = questOf(12, "Wolf Hunt");
    auto second = questOf(30, "Wolf Hunt");
    receive({first.get(), second.get()});
    screen().openQuestGiver();
    ASSERT_EQ(rows(), (std::vector<std::string>{"Wolf Hunt", "Wolf Hunt"}));

    clickRow(1);
    EXPECT_EQ(quests().selectedQuest, 30);
    click(quests().acceptButton);
    const std::vector<AesQuestRequestMsg> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].questId, 30u);
    EXPECT_TRUE(sent[0].accept);
    EXPECT_EQ(sent[0].rewardChoice, 255);
    EXPECT_EQ(quests().selectedQuest, -1);
}

// The second list holds only id 12. Its new title replaces the old one in place, quest 30 stays,
// and the row order is kept. clearQuests empties the map, and since the selected quest is gone the
// dialog shows the list with its placeholder again.
TEST_F(QuestDialogTest, aSecondListReplacesItsQuestsAndKeepsTheOthersUntilTheMapChanges) {
    auto wolves = questOf(12, "Wolf Hunt");
    auto bears = questOf(30, "Bear Trouble");
    receive({wolves.get(), bears.get()});
    auto wolvesAgain = questOf(12, "Wolf Hunt II");
    receive(*wolvesAgain);
    screen().openQuestGiver();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Wolf Hunt II", "Bear Trouble"}));

    clickRow(1);
    screen().clearQuests();
    EXPECT_TRUE(screen().questMap.empty());
    // The selected quest left the map: the list returns.
    EXPECT_EQ(rows(), std::vector<std::string>{"Nothing Available"});
}

// The cut record is the message's second, index 1. The error line names that index, and the whole
// records on both sides of it still reach the list. CaptureStderr collects the printed line for
// errorLines.
TEST_F(QuestDialogTest, anUnreadableRecordIsReportedByItsIndexAndTheOthersRead) {
    auto wolves = questOf(12, "Wolf Hunt");
    auto bears = questOf(30, "Bear Trouble");
    AesQuestListMsg list;
    list.addQuest(*wolves);
    // Three bytes: the record ends inside its first field.
    const uint8_t cut[3] = {12, 0, 0};
    // A raw record of quest type, three bytes long, placed between two whole records.
    list.quests.emplace_back(kQuestRecord, sizeof cut, cut);
    list.addQuest(*bears);
    testing::internal::CaptureStderr();
    apply(list);
    EXPECT_EQ(errorLines(testing::internal::GetCapturedStderr()),
              std::vector<std::string>{"error unpacking quest 1"});
    screen().openQuestGiver();
    EXPECT_EQ(rows(), (std::vector<std::string>{"Wolf Hunt", "Bear Trouble"}));
}

// --- The detail and rewards views ---

struct LevelCase {
    const char* name;
    uint16_t lvlMax;
    const char* levels;
};

class QuestDialogLevels : public QuestDialogTest,
                          public ::testing::WithParamInterface<LevelCase> {};

// The top of the level range shows as a number up to 180 and as "and up" from 181. The player's
// level 5 meets the minimum of 5, so the quest is offered and its detail begins with the range.
TEST_P(QuestDialogLevels, aHighestLevelAbove180ReadsAndUp) {
    auto quest = questOf(7, "Wolf Hunt");
    quest->lvlMin = 5;
    quest->lvlMax = GetParam().lvlMax;
    game->player.level = 5;
    receive(*quest);
    screen().openQuestGiver();
    quests().update();
    EXPECT_EQ(detailOf(0, false), std::string(GetParam().levels) + "\n\nBring wolf pelts.");
}

INSTANTIATE_TEST_SUITE_P(QuestDialog, QuestDialogLevels,
                         ::testing::Values(LevelCase{"to180", 180, "Available for lvls 5 to 180"},
                                           LevelCase{"andUp", 181, "Available for lvls 5 and up"}),
                         caseName<LevelCase>);

// The two characters backslash and n in a description become a real line break. A daily quest's
// detail starts with its "Daily Quest" line, and an active quest ends with its progress, here 4 of
// 10.
TEST_F(QuestDialogTest, aBackslashAndNInTheDescriptionBreakTheLine) {
    auto quest = questOf(7, "Wolf Hunt");
    quest->isDaily = true;
    quest->description = "Find the den.\\nBring 10 pelts.";
    receive(*quest);
    setActive({{7, 4}});
    quests().show();
    quests().update();
    EXPECT_EQ(detailOf(0, false),
              "Daily Quest (1 remaining)\nAvailable for lvls 1 to 180\n\n"
              "Find the den.\nBring 10 pelts.\n\nProgress: 4 / 10");
}

// Quest 7 is active with progress 6 and also pending, so its row reads 10/10. Its detail opens on
// the rewards, with gold grouped as 1,250, hides the list, and offers only Take Rewards. The
// description view ends with "COMPLETE!". In the current list reached through show, the same quest
// offers no button.
TEST_F(QuestDialogTest, aPendingQuestOpensOnItsRewardsWithOnlyTakeRewards) {
    auto quest = questOf(7, "Wolf Hunt");
    quest->goldReward = 1250;
    quest->contributionReward = 3;
    receive(*quest);
    setActive({{7, 6}}, {7});
    screen().openQuestGiver();
    ASSERT_EQ(rows(), std::vector<std::string>{"Wolf Hunt (10/10)"});

    clickRow(0);
    EXPECT_EQ(quests().viewToggle.getText(), "View Description");
    EXPECT_EQ(quests().description.getText(), "Rewards:\nContribution: 3\nGold: 1,250");
    EXPECT_TRUE(quests().questList.hidden);
    EXPECT_FALSE(quests().takeRewardsButton.hidden);
    EXPECT_TRUE(quests().acceptButton.hidden);
    EXPECT_TRUE(quests().abandonButton.hidden);

    click(quests().viewToggle);
    EXPECT_EQ(quests().description.getText(),
              "Available for lvls 1 to 180\n\nBring wolf pelts.\n\nCOMPLETE!");

    // In current mode the same quest offers nothing.
    quests().hide();
    quests().show();
    rows();
    clickRow(0);
    EXPECT_TRUE(quests().takeRewardsButton.hidden);
    EXPECT_TRUE(quests().acceptButton.hidden);
    EXPECT_TRUE(quests().abandonButton.hidden);
}

// An active quest in the giver list offers only Abandon. One click sends a single abandon request
// for 7 and returns to the list. Back then clears the selection, shows the list and hides the
// description.
TEST_F(QuestDialogTest, anActiveQuestOffersAbandonAndBackReturnsToTheList) {
    auto quest = questOf(7, "Wolf Hunt");
    receive(*quest);
    setActive({{7, 2}});
    screen().openQuestGiver();
    rows();
    clickRow(0);
    EXPECT_FALSE(quests().abandonButton.hidden);
    EXPECT_TRUE(quests().acceptButton.hidden);
    EXPECT_TRUE(quests().takeRewardsButton.hidden);
    click(quests().abandonButton);
    const std::vector<AesQuestRequestMsg> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].abandon);
    EXPECT_EQ(sent[0].questId, 7u);
    EXPECT_FALSE(quests().questList.hidden);

    clickRow(0);
    click(quests().backButton);
    EXPECT_EQ(quests().selectedQuest, -1);
    EXPECT_FALSE(quests().questList.hidden);
    EXPECT_TRUE(quests().description.hidden);
}

struct ChoiceCase {
    const char* name;
    // Index n fills itemOption n+1; chosen is 1-based; sent is the reward choice the request must
    // carry.
    std::vector<int32_t> options;  // item id per option, 0 for none
    int chosen;                    // reward button clicked, 0 for none
    uint8_t sent;
};

class QuestDialogRewardChoice : public QuestDialogTest,
                                public ::testing::WithParamInterface<ChoiceCase> {};

// The reward choice is sent 1-based. A lone reward in the third option goes out as 3 without any
// click, two rewards with no choice as 0, and the second button chosen as 2.
TEST_P(QuestDialogRewardChoice, takeRewardsSendsTheOnlyRewardOrTheChoice) {
    const ChoiceCase& c = GetParam();
    auto quest = questOf(7, "Wolf Hunt");
    // Pointers to the four option members let the case's item ids fill them by index. A 0 leaves
    // that option empty.
    std::unique_ptr<Item>* slots[] = {&quest->itemOption1, &quest->itemOption2, &quest->itemOption3,
                                      &quest->itemOption4};
    for (size_t n = 0; n < c.options.size(); ++n) {
        if (c.options[n] != 0) {
            *slots[n] = std::make_unique<Item>(c.options[n]);
        }
    }
    receive(*quest);
    setActive({{7, 10}}, {7});
    screen().openQuestGiver();
    rows();
    clickRow(0);
    EXPECT_FALSE(quests().selectLabel.hidden);
    if (c.chosen != 0) {
        click(*quests().rewardButtons[c.chosen - 1]);
        // The chosen reward lights up at its full tint, the others at a fifth.
        for (size_t n = 0; n < 2; ++n) {
            float r = 0.0f;
            float g = 0.0f;
            float b = 0.0f;
            Item(c.options[n]).getTint(r, g, b);
            const float factor = static_cast<int>(n) + 1 == c.chosen ? 1.0f : 0.2f;
            EXPECT_FLOAT_EQ(quests().rewardButtons[n]->color.g, factor * g);
        }
    }
    click(quests().takeRewardsButton);
    const std::vector<AesQuestRequestMsg> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].takeRewards);
    EXPECT_EQ(sent[0].rewardChoice, c.sent);
}

// Items 4 and 6: red and blue potions.
INSTANTIATE_TEST_SUITE_P(QuestDialog, QuestDialogRewardChoice,
                         ::testing::Values(ChoiceCase{"oneRewardUnchosen", {0, 0, 4, 0}, 0, 3},
                                           ChoiceCase{"twoRewardsUnchosen", {4, 6, 0, 0}, 0, 0},
                                           ChoiceCase{
                                               "twoRewardsSecondChosen", {4, 6, 0, 0}, 2, 2}),
                         caseName<ChoiceCase>);

// After switching to the description view the reward buttons are hidden. Take Rewards then sends 0
// instead of picking the lone reward in option 2.
TEST_F(QuestDialogTest, theDescriptionViewSendsTheChoiceEvenWithOneReward) {
    auto quest = questOf(7, "Wolf Hunt");
    quest->itemOption2 = std::make_unique<Item>(4);
    receive(*quest);
    setActive({{7, 10}}, {7});
    screen().openQuestGiver();
    rows();
    clickRow(0);
    click(quests().viewToggle);
    EXPECT_TRUE(quests().rewardButtons[1]->hidden);
    click(quests().takeRewardsButton);
    const std::vector<AesQuestRequestMsg> sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rewardChoice, 0);
}

// The reward button in the fourth place shows its item's icon, cut from the texture where
// getItemIconRect says. The tooltip stays hidden until the pointer's picked object is that button,
// and then shows the item's description.
TEST_F(QuestDialogTest, aHoveredRewardShowsItsIconAndDescriptionTowardsTheWindowsCentre) {
    auto quest = questOf(7, "Wolf Hunt");
    quest->itemOption4 = std::make_unique<Item>(6);
    receive(*quest);
    setActive({{7, 10}}, {7});
    screen().openQuestGiver();
    rows();
    clickRow(0);
    ButtonGfx& reward = *quests().rewardButtons[3];
    EXPECT_FALSE(reward.hidden);
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
    getItemIconRect(*quest->itemOption4, u0, v0, u1, v1);
    EXPECT_FLOAT_EQ(reward.image.texRect.x, u0);
    EXPECT_FLOAT_EQ(reward.image.texRect.y, v0);
    EXPECT_FLOAT_EQ(reward.image.texRect.width, u1 - u0);
    EXPECT_TRUE(quests().rewardTooltip.hidden);

    // The pointer in the upper right quarter: the box lies below and left.
    window.mouse.x = camera.viewportWidth * 3 / 4;
    window.mouse.y = camera.viewportHeight / 4;
    window.pickedObjId = static_cast<uint32_t>(reward.getObjId());
    quests().update();
    const TextBlockGfx& tip = quests().rewardTooltip;
    EXPECT_FALSE(tip.hidden);
    EXPECT_EQ(tip.getText(), quest->itemOption4->getDescription());
    EXPECT_NEAR(tip.getX0(), 0.24, 1e-3);
    EXPECT_NEAR(tip.getX1(), 0.74, 1e-3);
    EXPECT_NEAR(tip.getY0(), 0.75 - 0.29125, 1e-3);
    EXPECT_NEAR(tip.getY1(), 0.74, 1e-3);

    // Picked id 0 means the pointer is over no object, which hides the tooltip on the next frame.
    window.pickedObjId = 0;
    quests().update();
    EXPECT_TRUE(quests().rewardTooltip.hidden);
}

struct ExperienceCase {
    const char* name;
    float multiplier;
    const char* line;
};

class QuestDialogExperience : public QuestDialogTest,
                              public ::testing::WithParamInterface<ExperienceCase> {};

// The fixed experience is zeroed, so the multiplier alone decides the amount. The assert keeps the
// player's level span above zero. Whatever float arrives, the amount stays between 0 and
// maxExpReward: NaN and -1 give 0, and 1e30 gives the 5,000 cap.
TEST_P(QuestDialogExperience, anyFloatGivesAnAmountWithinTheMaximum) {
    auto quest = questOf(7, "Wolf Hunt");
    quest->fixedExpReward = 0;
    quest->lvlMultExpReward = GetParam().multiplier;
    quest->maxExpReward = 5000;
    receive(*quest);
    ASSERT_GT(game->player.nextLevelExperience(), game->player.currentLevelExperience());
    screen().openQuestGiver();
    rows();
    EXPECT_EQ(detailOf(0, true), std::string("Rewards:\nExperience: ") + GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    QuestDialog, QuestDialogExperience,
    ::testing::Values(ExperienceCase{"notANumber", std::numeric_limits<float>::quiet_NaN(), "0"},
                      ExperienceCase{"negative", -1.0f, "0"},
                      ExperienceCase{"beyond32Bits", 1e30f, "5,000"}),
    caseName<ExperienceCase>);

// --- Closing ---

struct DistanceCase {
    const char* name;
    bool giver;
    double walked;
    bool closes;
};

class QuestDialogDistance : public QuestDialogTest,
                            public ::testing::WithParamInterface<DistanceCase> {};

// The player's z moves by the walked distance between two frames. Only giver mode closes: it
// closes at 1.2 and stays open at 1.0, while the current list stays open at 1.2.
TEST_P(QuestDialogDistance, theGiversDialogClosesBeyondItsReach) {
    const DistanceCase& c = GetParam();
    if (c.giver) {
        screen().openQuestGiver();
    } else {
        quests().show();
    }
    quests().update();
    game->player.position.z += c.walked;
    quests().update();
    EXPECT_EQ(quests().hidden, c.closes);
}

INSTANTIATE_TEST_SUITE_P(QuestDialog, QuestDialogDistance,
                         ::testing::Values(DistanceCase{"giverAt1_2", true, 1.2, true},
                                           DistanceCase{"giverAt1_0", true, 1.0, false},
                                           DistanceCase{"currentAt1_2", false, 1.2, false}),
                         caseName<DistanceCase>);

// The hotkey opens the current list, not giver mode, even after the giver was last open. A second
// press hides the dialog.
TEST_F(QuestDialogTest, theQuestHotKeyOpensTheCurrentList) {
    screen().openQuestGiver();
    quests().hide();
    screen().runHotkey(Hotkey::Quest);
    EXPECT_FALSE(quests().hidden);
    EXPECT_FALSE(quests().giverMode);
    screen().runHotkey(Hotkey::Quest);
    EXPECT_TRUE(quests().hidden);
}

}  // namespace
