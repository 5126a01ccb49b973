/*
 * Lists the quests held in the UI's quest map and shows one quest's description or rewards, with
 * buttons to accept it, take its rewards or abandon it. show opens a current-quests view and
 * openQuestGiver a quest-giver view; both reset the selection and remember where the player stood.
 * update rebuilds each frame: with a selected quest it builds the detail, otherwise the list,
 * whose rows map to quest ids through rowQuestIds. Clicks go to clickList or clickDetail by the
 * same selection test. Actions go to the game screen, after which the selection clears and the
 * list returns.
 */
#include "gameui/quest_dialog.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <string>

#include "core/utilities.h"
#include "gameui/dialog_style.h"
#include "gameui/game_ui_screen.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "net/msg/party_quest_msgs.h"
#include "session/game_screen.h"
#include "world/item_icon.h"
#include "world/player.h"
#include "world/quest.h"

namespace {

constexpr int kBackgroundImage = 295;
constexpr int kTextImage = 319;
constexpr int kButtonImage = 354;
constexpr int kItemAtlasImage = 356;

// Above this a quest has no upper level: it reads "and up".
constexpr uint16_t kHighestShownLevel = 180;
// The giver's dialog closes once the player is farther from where it
// opened (the larger of the x and z distances, in tiles).
constexpr double kGiverReach = 1.1;
// The player's completed and pending sets hold quest ids below this; the
// server may list others, which are then neither completed nor pending.
constexpr uint32_t kTrackedQuestIds = 800;

// Town 0 uses the neutral flag and towns 1 and 2 their own flags; any other town allows no quest.
bool townAllows(const Quest& quest, Town town) {
    switch (town) {
        case 0:
            return quest.TownNeutral;
        case 1:
            return quest.Town1;
        case 2:
            return quest.Town2;
        default:
            return false;
    }
}

bool isCompleted(const Player& player, uint32_t id) {
    // The id range is tested first, so the player is never asked about untracked ids.
    return id < kTrackedQuestIds && player.isQuestCompleted(id);
}

bool isPending(const Player& player, uint32_t id) {
    return id < kTrackedQuestIds && player.isQuestPendingComplete(id);
}

// Quest descriptions carry their line breaks as a backslash and an "n".
std::string withLineBreaks(std::string text) {
    // The search resumes after the newline just written, so each backslash-n pair becomes one line
    // break, left to right.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
        text.replace(at, 2, "\n");
    }
    return text;
}

}  // namespace

// Experience is the level span times the quest's multiplier plus its fixed reward, capped by
// maxExpReward: with current 1000, next 3000, multiplier 0.5 and fixed 100 it is 1100, then
// limited by the cap.
uint32_t questExperienceReward(const Quest& quest, uint64_t current, uint64_t next) {
    const auto span = static_cast<uint32_t>(next - current);
    const float amount = static_cast<float>(span) * quest.lvlMultExpReward +
                         static_cast<float>(quest.fixedExpReward);
    uint32_t whole = 0;
    // The negated comparison also sends NaN to 0, and amounts of 2^32 and above saturate, which
    // keeps the float-to-int cast in range.
    if (!(amount > 0.0f)) {
        whole = 0;
    } else if (amount >= 4294967296.0f) {
        whole = UINT32_MAX;
    } else {
        whole = static_cast<uint32_t>(amount);
    }
    return std::min(whole, quest.maxExpReward);
}

QuestDialog::QuestDialog(GameScreen* gameScreen, GameUiScreen* ui_, Camera* camera_,
                         GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      ui(ui_),
      questList(camera_, window_, 10, 0.05),
      title(camera_, window_, kTextImage),
      description(camera_, window_, kTextImage),
      backButton(camera_, window_, kButtonImage),
      viewToggle(camera_, window_, kButtonImage),
      acceptButton(camera_, window_, kButtonImage),
      takeRewardsButton(camera_, window_, kButtonImage),
      abandonButton(camera_, window_, kButtonImage),
      selectLabel(camera_, window_, kTextImage),
      rewardTooltip(camera_, window_, kTextImage) {
    // One reward button per option is allocated here, before all of them are added as children
    // below.
    for (auto& button : rewardButtons) {
        button = std::make_unique<ButtonGfx>(camera_, window_, kItemAtlasImage);
    }

    addChild(&questList);
    setChildRect(&questList, 0.1f, 0.1f, 0.9f, 0.9f);
    questList.setHAlign(1);

    addChild(&title);
    setChildRect(&title, 0.107f, 0.922f, 0.914f, 0.991f);
    title.setColor(1.0, 1.0, 1.0, 0.0);
    title.text->setColor(0.0, 0.0, 0.0, 1.0);
    title.setHAlign(1);
    title.setVAlign(0);
    title.setText("Available Quests");

    addChild(&description);
    setChildRect(&description, 0.1f, 0.1f, 0.9f, 0.9f);
    description.setColor(1.0, 1.0, 1.0, 0.0);
    description.text->setColor(0.0, 0.0, 0.0, 1.0);
    description.setHAlign(2);
    description.setVAlign(0);
    description.setTextSize(0.03);

    addChild(&backButton);
    setChildRect(&backButton, 0.09f, 0.05f, 0.22f, 0.12f);
    styleDialogButton(backButton, "Back");
    addChild(&viewToggle);
    setChildRect(&viewToggle, 0.345f, 0.05f, 0.645f, 0.12f);
    styleDialogButton(viewToggle, "");
    // "Accept" and "Abandon" share a place and "Take Rewards" overlaps it:
    // at most one of them shows.
    addChild(&acceptButton);
    setChildRect(&acceptButton, 0.77f, 0.05f, 0.91f, 0.12f);
    styleDialogButton(acceptButton, "Accept");
    addChild(&takeRewardsButton);
    setChildRect(&takeRewardsButton, 0.7f, 0.05f, 0.91f, 0.12f);
    styleDialogButton(takeRewardsButton, "Take Rewards");
    addChild(&abandonButton);
    setChildRect(&abandonButton, 0.77f, 0.05f, 0.91f, 0.12f);
    styleDialogButton(abandonButton, "Abandon");

    addChild(&selectLabel);
    setChildRect(&selectLabel, 0.223f, 0.45f, 0.777f, 0.5f);
    selectLabel.setColor(1.0, 1.0, 1.0, 0.0);
    selectLabel.text->setColor(0.0, 0.0, 0.0, 1.0);
    selectLabel.setText("Select 1:");

    // One rect per option in a two-by-two grid: options 1 and 2 on the upper row, 3 and 4 below.
    static constexpr float kRewardRects[kRewardOptions][4] = {{0.223f, 0.29f, 0.49f, 0.44f},
                                                              {0.51f, 0.29f, 0.777f, 0.44f},
                                                              {0.223f, 0.13f, 0.49f, 0.28f},
                                                              {0.51f, 0.13f, 0.777f, 0.28f}};
    for (uint64_t n = 0; n < kRewardOptions; ++n) {
        ButtonGfx& button = *rewardButtons[n];
        addChild(&button);
        setChildRect(&button, kRewardRects[n][0], kRewardRects[n][1], kRewardRects[n][2],
                     kRewardRects[n][3]);
        button.setColor(0.2, 0.2, 0.2, 1.0);
        button.text->setColor(1.0, 1.0, 1.0, 1.0);
    }

    addChild(&rewardTooltip);
    setChildRect(&rewardTooltip, 0.0f, 0.0f, 0.2f, 0.2f);
    rewardTooltip.setColor(0.0, 0.0, 0.0, 0.0);
    rewardTooltip.text->setColor(0.5, 0.1, 0.1, 1.0);
    rewardTooltip.setTextBgColor(0.0f, 0.0f, 0.0f, 1.0f);
    rewardTooltip.setTextSize(0.033);

    hidden = true;
}

QuestDialog::~QuestDialog() = default;

void QuestDialog::show() {
    questList.setPosition(1.0);
    // -1 means no quest is selected, so the first update builds the list; rewardChoice 0 means no
    // reward is chosen.
    selectedQuest = -1;
    rewardChoice = 0;
    giverMode = false;
    // Stored in both views, though only giver mode checks the distance.
    openedAt = game->player.position;
    DialogGfx::show();
}

void QuestDialog::openQuestGiver() {
    // Any open view closes first.
    hide();
    questList.setPosition(1.0);
    selectedQuest = -1;
    rewardChoice = 0;
    openedAt = game->player.position;
    // Shown by the flag: show() would start current mode.
    hidden = false;
    giverMode = true;
}

void QuestDialog::unpackQuests(const AesQuestListMsg& list) {
    unpackQuestList(list, ui->questMap);
}

void QuestDialog::clearQuests() {
    ui->questMap.clear();
}

int QuestDialog::dailyQuestsLeft() const {
    // Clamped at 0, so a player past the limit sees 0; both sides go through int so the
    // subtraction is signed.
    return std::max(0, static_cast<int>(ui->dailyQuestLimit) -
                           static_cast<int>(game->player.dailyQuestsDoneToday()));
}

const Quest* QuestDialog::selected() const {
    // Negative values and values beyond the uint32_t range mean no selection, and a selected id no
    // longer in the quest map also gives null, so the list returns.
    if (selectedQuest < 0 || selectedQuest > static_cast<int64_t>(UINT32_MAX)) {
        return nullptr;
    }
    const auto found = ui->questMap.find(static_cast<uint32_t>(selectedQuest));
    return found == ui->questMap.end() ? nullptr : found->second.get();
}

void QuestDialog::update() {
    if (hidden) {
        return;
    }
    // Moving farther than kGiverReach from where the giver view opened closes it through
    // LabelGfx's hide.
    if (giverMode && game->player.distanceTo(openedAt) > kGiverReach) {
        LabelGfx::hide();
        return;
    }
    if (const Quest* quest = selected()) {
        buildDetail(*quest);
    } else {
        buildList();
    }
}

void QuestDialog::buildList() {
    const Player& player = game->player;
    // The list view holds no reward choice.
    rewardChoice = 0;
    const int left = dailyQuestsLeft();
    // With 1 left the title ends "(1 daily quest left)"; any other count uses the plural.
    title.setText(std::string(giverMode ? "Available Quests" : "Current Quests") + " (" +
                  std::to_string(left) +
                  (left == 1 ? " daily quest left)" : " daily quests left)"));

    questList.clearRows();
    rowQuestIds.clear();
    const uint16_t level = player.getLevel();
    for (const auto& [id, quest] : ui->questMap) {
        const bool eligible =
            townAllows(*quest, player.town) && quest->lvlMin <= level && level <= quest->lvlMax;
        const bool active = player.isQuestActive(id);
        // A quest is listed when it is eligible or active, unless it is completed and not daily;
        // the current view further keeps only active ones. A level-2 player sees a quest for
        // levels 3 to 10 only while it is active.
        if (!(eligible || active) || (isCompleted(player, id) && !quest->isDaily) ||
            !(giverMode || active)) {
            continue;
        }
        std::string row = quest->title;
        if (active) {
            // A quest waiting for its rewards shows its full requirement as progress, whatever
            // count is stored.
            const int64_t progress =
                isPending(player, id) ? quest->requirementAmt : player.getQuestProgress(id);
            row +=
                " (" + std::to_string(progress) + "/" + std::to_string(quest->requirementAmt) + ")";
        }
        // Rows are numbered by rowQuestIds' size before the push, so row n maps to rowQuestIds[n]
        // for clickList.
        questList.setRow(rowQuestIds.size(), row, true);
        rowQuestIds.push_back(id);
    }
    if (rowQuestIds.empty()) {
        // The placeholder row adds no id, so clickList ignores a click on it.
        questList.setRow(0, giverMode ? "Nothing Available" : "No Active Quests", false);
    }

    questList.show();
    // The list view hides every detail child and every reward button.
    for (LabelGfx* shut : std::initializer_list<LabelGfx*>{
             &description, &backButton, &viewToggle, &acceptButton, &takeRewardsButton,
             &abandonButton, &selectLabel, &rewardTooltip}) {
        shut->hide();
    }
    for (auto& button : rewardButtons) {
        button->hide();
    }
}

std::string QuestDialog::descriptionText(const Quest& quest) const {
    const Player& player = game->player;
    std::string lines;
    if (quest.isDaily) {
        lines += "Daily Quest (" + std::to_string(dailyQuestsLeft()) + " remaining)\n";
    }
    lines += "Available for lvls " + std::to_string(quest.lvlMin);
    // Levels above kHighestShownLevel read as open-ended: lvlMin 10 and lvlMax 200 give "Available
    // for lvls 10 and up".
    lines += quest.lvlMax > kHighestShownLevel ? std::string(" and up")
                                               : " to " + std::to_string(quest.lvlMax);
    lines += "\n\n" + quest.description;
    // Progress appears only for active quests; a pending one reads COMPLETE! instead of its count.
    if (player.isQuestActive(quest.id)) {
        if (isPending(player, quest.id)) {
            lines += "\n\nCOMPLETE!";
        } else {
            lines += "\n\nProgress: " + std::to_string(player.getQuestProgress(quest.id)) + " / " +
                     std::to_string(quest.requirementAmt);
        }
    }
    // Line breaks are converted over the whole assembled text, the quest's description included.
    return withLineBreaks(std::move(lines));
}

std::string QuestDialog::rewardsText(const Quest& quest) const {
    const Player& player = game->player;
    std::string lines = "Rewards:";
    // Each reward line appears only when its amount is non-zero; experience needs a fixed part or
    // a multiplied part.
    if (quest.fixedExpReward != 0 || quest.lvlMultExpReward != 0.0f) {
        lines += "\nExperience: " +
                 groupedNumberText(questExperienceReward(quest, player.currentLevelExperience(),
                                                         player.nextLevelExperience()));
    }
    if (quest.contributionReward != 0) {
        lines += "\nContribution: " + groupedNumberText(quest.contributionReward);
    }
    if (quest.goldReward != 0) {
        lines += "\nGold: " + groupedNumberText(quest.goldReward);
    }
    return lines;
}

void QuestDialog::showRewardButtons(const Quest& quest) {
    const Player& player = game->player;
    const std::array<const Item*, kRewardOptions> options = {
        quest.itemOption1.get(), quest.itemOption2.get(), quest.itemOption3.get(),
        quest.itemOption4.get()};
    // The "Select 1:" label shows when any option holds an item.
    if (std::any_of(options.begin(), options.end(), [](const Item* item) { return item; })) {
        selectLabel.show();
    }
    const bool waiting = player.isQuestActive(quest.id) && isPending(player, quest.id);
    const int picked = pickedId();
    rewardTooltip.setText("");
    for (uint64_t n = 0; n < kRewardOptions; ++n) {
        const Item* item = options[n];
        if (item == nullptr) {
            continue;
        }
        ButtonGfx& button = *rewardButtons[n];
        float r = 1.0f;
        float g = 1.0f;
        float b = 1.0f;
        // Buttons start white and take the item's tint; rewardChoice is 1-based, so option index n
        // matches choice n + 1.
        item->getTint(r, g, b);
        // The chosen reward lights up only while it can be taken.
        const double factor = waiting && rewardChoice == n + 1 ? 1.0 : 0.2;
        button.setColor(r * factor, g * factor, b * factor, 1.0);
        float u0 = 0.0f;
        float v0 = 0.0f;
        float u1 = 0.0f;
        float v1 = 0.0f;
        // The item's place in the icon atlas picks the part of the texture the button draws.
        getItemIconRect(*item, u0, v0, u1, v1);
        button.setImageTexRect(u0, v0, u1, v1);
        button.show();
        // The tooltip text was cleared before the loop and is set by the hovered reward, if any;
        // placeTooltip shows it only when it is non-empty.
        if (button.isPicked(picked)) {
            rewardTooltip.setText(item->getDescription());
        }
    }
    placeTooltip();
}

void QuestDialog::placeTooltip() {
    if (rewardTooltip.getText().empty()) {
        return;
    }
    // Beside the pointer, on the side towards the window's centre.
    const double w = std::max(camera->viewportWidth, 1);
    const double h = std::max(camera->viewportHeight, 1);
    const double mx = window->mouse.x / w;
    // Pointer y is flipped so my grows upward, like the dialog fractions.
    const double my = 1.0 - window->mouse.y / h;
    constexpr TooltipSpans kSpans{
        {-0.51, -0.01}, {0.02, 0.52}, {-0.29125, -0.01}, {0.02, 0.30125}};
    placeBesidePointer(rewardTooltip, mx, my, mx > 0.5, my > 0.5, kSpans);
    rewardTooltip.show();
}

void QuestDialog::showActions(const Quest& quest) {
    const Player& player = game->player;
    const bool active = player.isQuestActive(quest.id);
    const bool waiting = active && isPending(player, quest.id);
    const auto showIf = [](LabelGfx& button, bool on) {
        if (on) {
            button.show();
        } else {
            button.hide();
        }
    };
    // Only the giver view offers actions: Accept for an inactive quest, Take Rewards for one
    // waiting, Abandon for one active and not waiting, so at most one of them shows.
    showIf(acceptButton, giverMode && !active);
    showIf(takeRewardsButton, giverMode && waiting);
    showIf(abandonButton, giverMode && active && !waiting);
}

void QuestDialog::buildDetail(const Quest& quest) {
    selectLabel.hide();
    rewardTooltip.hide();
    for (auto& button : rewardButtons) {
        button->hide();
    }
    title.setText(quest.title);
    questList.hide();
    description.show();
    backButton.show();
    viewToggle.show();
    try {
        // The toggle's label names the other view: while it reads "View Rewards" the description
        // shows, and while it reads "View Description" the rewards show.
        const bool descriptionShown = viewToggle.getText().find("Reward") != std::string::npos;
        if (descriptionShown) {
            description.setText(descriptionText(quest));
        } else {
            description.setText(rewardsText(quest));
            showRewardButtons(quest);
        }
        showActions(quest);
    } catch (const std::bad_alloc&) {
        std::cerr << "exception getting quest info " << quest.id << std::endl;
        acceptButton.hide();
        takeRewardsButton.hide();
        abandonButton.hide();
        if (giverMode) {
            acceptButton.show();
        }
    }
}

// When exactly one reward button is visible, its number is sent even if none was clicked;
// otherwise the clicked choice, or 0. With only option 3 shown, 3 is sent.
uint8_t QuestDialog::choiceToSend() const {
    uint8_t shown = 0;
    uint8_t only = 0;
    for (uint64_t n = 0; n < kRewardOptions; ++n) {
        if (!rewardButtons[n]->hidden) {
            ++shown;
            only = static_cast<uint8_t>(n + 1);
        }
    }
    return shown == 1 ? only : rewardChoice;
}

void QuestDialog::onChildClicked(LabelGfx* child) {
    // The same selection test as in update decides which view the click belongs to.
    if (const Quest* quest = selected()) {
        clickDetail(child, quest->id);
    } else {
        clickList();
    }
}

void QuestDialog::clickDetail(LabelGfx* child, uint32_t questId) {
    if (child == &backButton) {
        // The list returns on the next frame; the choice stays until then.
        selectedQuest = -1;
        return;
    }
    if (child == &viewToggle) {
        // Flipping the label switches the view on the next update; rewardChoice is kept.
        viewToggle.setText(viewToggle.getText().find("Reward") != std::string::npos
                               ? "View Description"
                               : "View Rewards");
        return;
    }
    if (child == &acceptButton || child == &takeRewardsButton || child == &abandonButton) {
        if (child == &acceptButton) {
            game->acceptQuest(questId);
        } else if (child == &takeRewardsButton) {
            game->takeQuestRewards(questId, choiceToSend());
        } else {
            game->abandonQuest(questId);
        }
        // After any action the list returns on the next update with no reward chosen.
        selectedQuest = -1;
        rewardChoice = 0;
        return;
    }
    for (uint64_t n = 0; n < kRewardOptions; ++n) {
        if (child == rewardButtons[n].get()) {
            // Choosing a reward only records it; Take Rewards sends it.
            rewardChoice = static_cast<uint8_t>(n + 1);
            return;
        }
    }
}

void QuestDialog::clickList() {
    const uint64_t row = questList.getPickedRow();
    // kNoRow and the placeholder row, which has no entry in rowQuestIds, are ignored.
    if (row == ItemListGfx::kNoRow || row >= rowQuestIds.size()) {
        return;
    }
    const uint32_t id = rowQuestIds[row];
    // A quest list or a map change since the rebuild may have taken it.
    if (!ui->questMap.contains(id)) {
        return;
    }
    const Player& player = game->player;
    // A selection makes the next update build the detail view.
    selectedQuest = id;
    rewardChoice = 0;
    // A quest whose rewards wait opens on them.
    viewToggle.setText(player.isQuestActive(id) && isPending(player, id) ? "View Description"
                                                                         : "View Rewards");
}
