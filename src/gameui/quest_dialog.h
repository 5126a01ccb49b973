#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/vec3d.h"
#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/item_list_gfx.h"
#include "ui/label_gfx.h"
#include "ui/text_block_gfx.h"

class AesQuestListMsg;
class GameScreen;
class GameUiScreen;
class Quest;

// The experience a quest rewards a player whose level spans current..next
// points: the level's span times the multiplier plus the fixed reward, in
// 32-bit float arithmetic, truncated to an unsigned 32-bit number (NaN and
// negatives give 0, amounts beyond 32 bits the largest) and limited to the
// quest's maximum. A record may carry any float, so no conversion here is
// left undefined.
[[nodiscard]] uint32_t questExperienceReward(const Quest& quest, uint64_t current, uint64_t next);

// The quest window. In giver mode (a click on a quest giver) it lists the
// quests the player could take here and the active ones, and offers
// accepting, abandoning and taking the rewards; in current mode (the hot
// key) it lists the active quests only, to read. Each frame rebuilds it
// from the interface's quest map, the player's quest state and its own
// selection; every action is a request to the server, so nothing but the
// selection changes here. Main thread only.
class QuestDialog : public DialogGfx {
public:
    static constexpr uint64_t kRewardOptions = 4;

    QuestDialog(GameScreen* gameScreen, GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~QuestDialog() override;

    // Current mode: list at the top, nothing selected, opened here.
    void show() override;
    void onChildClicked(LabelGfx* child) override;

    // The frame step: nothing while hidden; the giver's dialog closes when
    // the player walked away; then the detail view of the selected quest
    // or, when none is in the map, the list.
    void update();
    // Giver mode, opened afresh at the player's position.
    void openQuestGiver();
    // The list's records into the interface's quest map: each one that
    // reads replaces the entry of its id, others stay.
    void unpackQuests(const AesQuestListMsg& list);
    // Empties the quest map (a map change).
    void clearQuests();

    // Daily quests the player may still take today, at least 0.
    [[nodiscard]] int dailyQuestsLeft() const;

    GameScreen* game;
    GameUiScreen* ui;
    ItemListGfx questList;
    LabelGfx title;
    TextBlockGfx description;
    ButtonGfx backButton;
    // Reads "View Rewards" while the description shows, "View Description"
    // while the rewards show.
    ButtonGfx viewToggle;
    ButtonGfx acceptButton;
    ButtonGfx takeRewardsButton;
    ButtonGfx abandonButton;
    LabelGfx selectLabel;
    std::array<std::unique_ptr<ButtonGfx>, kRewardOptions> rewardButtons;
    TextBlockGfx rewardTooltip;

    // -1: none, the list shows.
    int64_t selectedQuest = -1;
    // 0: none; 1 to 4: the reward button chosen.
    uint8_t rewardChoice = 0;
    bool giverMode = false;
    // The player's position when the dialog opened.
    Vec3d openedAt{0.0, 0.0, 0.0};
    // The quest id of each list row of the last rebuild: a click selects
    // by id, so equal titles, or titles holding " (", pick their own quest.
    std::vector<uint32_t> rowQuestIds;

private:
    void buildList();
    void buildDetail(const Quest& quest);
    [[nodiscard]] std::string descriptionText(const Quest& quest) const;
    [[nodiscard]] std::string rewardsText(const Quest& quest) const;
    void showRewardButtons(const Quest& quest);
    void placeTooltip();
    void showActions(const Quest& quest);
    void clickDetail(LabelGfx* child, uint32_t questId);
    void clickList();
    // The choice "Take Rewards" sends: the one reward shown, else the
    // choice made (0 for none).
    [[nodiscard]] uint8_t choiceToSend() const;
    [[nodiscard]] const Quest* selected() const;
};
