// The alchemy dialog on a headless interface in the world: recipes
// selectable by skill, the panel's ingredients and maximum, and the jobs
// "Create" and "Create Max" queue, read back from the requests the frame's
// action step sends.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gameui/manu_fixture.h"
#include "gfx/text_gfx.h"
#include "net/msg/activity_msgs.h"

namespace {

// The skill id passed to setSkill.
constexpr uint32_t kAlchemy = 14;
// The slot passed to openAlchemyDialog.
constexpr uint8_t kCauldronSlot = 0;
// Recipe 0 makes a Small Red Potion of items 84, 55 and 54, one each.
constexpr int32_t kIngredients[] = {84, 55, 54};

class AlchemyDialogTest : public CraftingDialogTest {
public:
    AlchemyDialog& alchemy() { return screen().alchemyDialog; }

    void openWithSkill(uint32_t skill) {
        game->player.setSkill(kAlchemy, skill);
        stock(89, 1);
        screen().openAlchemyDialog(kCauldronSlot);
    }

    // Enough for n potions of recipe 0.
    void stockPotions(int n) {
        for (int32_t id : kIngredients) {
            stock(id, n);
        }
    }

    // Selects a recipe by clicking its row in the list.
    void choose(uint64_t recipe) { clickRow(alchemy(), alchemy().recipeList, recipe); }

    // Choosing a recipe swaps the list for the panel, so the panel counts as shown when the list
    // is hidden and Cancel is visible.
    bool panelShown() { return alchemy().recipeList.hidden && !alchemy().cancelButton.hidden; }
};

// Recipe 0 needs skill 20, so at 19 its click is ignored and selectedRecipe stays -1. Raising the
// skill changes the row flags only when update() runs: the first three rows become usable and the
// fourth does not.
TEST_F(AlchemyDialogTest, recipesFollowTheSkillFromTheNextFrame) {
    openWithSkill(19);
    ASSERT_EQ(alchemy().recipeList.rowCount(), 24u);
    EXPECT_EQ(alchemy().recipeList.rowTexts[0], " 20:Small Red Potion");
    choose(0);
    EXPECT_EQ(alchemy().selectedRecipe, -1);

    game->player.setSkill(kAlchemy, 20);
    alchemy().update();
    const std::vector<bool> flags(alchemy().recipeList.rowFlags.begin(),
                                  alchemy().recipeList.rowFlags.begin() + 4);
    EXPECT_EQ(flags, (std::vector<bool>{true, true, true, false}));
    choose(0);
    EXPECT_EQ(alchemy().selectedRecipe, 0);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(alchemy().productName.getText(), "Small Red Potion");
    EXPECT_EQ(alchemy().icons.getDrawCount(), 1u);
}

// Three of each ingredient gives a maximum of 3, and every requirement line is coloured (100, 200,
// 100) for enough. Create Max queues all 3 but keeps the recipe and panel. The next frame sends
// one start request for recipe 0.
TEST_F(AlchemyDialogTest, createMaxQueuesTheMaximumAndKeepsTheRecipe) {
    stockPotions(3);
    openWithSkill(20);
    choose(0);
    EXPECT_EQ(alchemy().createMaxButton.getText(), "Create Max (3)");
    const std::string enough = colorCode(100, 200, 100, 255);
    EXPECT_EQ(alchemy().requirements.getText(),
              colorCode(0, 0, 0, 255) + "Requires:" + enough + "\n1x " + Item(84).getName() +
                  enough + "\n1x " + Item(55).getName() + enough + "\n1x " + Item(54).getName());

    alchemy().onChildClicked(&alchemy().createMaxButton);
    EXPECT_EQ(alchemy().selectedRecipe, 0);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(game->alchemyCount, 3u);
    frame();
    const std::vector<AesAlchemyMsg> sent = sentOf<AesAlchemyMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].start);
    EXPECT_EQ(sent[0].recipeId, 0);
}

// Create queues one potion and returns to the list. After choosing the recipe again, Cancel clears
// the started flag and resets the recipe to kNoRecipe.
TEST_F(AlchemyDialogTest, createQueuesOneAndReturnsToTheList) {
    stockPotions(3);
    openWithSkill(20);
    choose(0);

    alchemy().onChildClicked(&alchemy().createButton);
    EXPECT_EQ(alchemy().selectedRecipe, -1);
    EXPECT_FALSE(alchemy().recipeList.hidden);
    EXPECT_TRUE(alchemy().createButton.hidden);
    EXPECT_EQ(game->alchemyCount, 1u);
    frame();
    EXPECT_EQ(sentOf<AesAlchemyMsg>().size(), 1u);

    choose(0);
    alchemy().onChildClicked(&alchemy().cancelButton);
    EXPECT_EQ(alchemy().selectedRecipe, -1);
    EXPECT_FALSE(game->alchemyStarted);
    EXPECT_EQ(game->alchemyRecipe, GameScreen::kNoRecipe);
}

// With one of each, taking away item 55 drops the maximum to 0 after update(). Both start buttons
// hide and Cancel stays. The short ingredient's line turns to (200, 100, 100).
TEST_F(AlchemyDialogTest, aShortageHidesBothStartButtons) {
    stockPotions(1);
    openWithSkill(20);
    choose(0);
    ASSERT_FALSE(alchemy().createButton.hidden);

    game->player.removeFromBag(game->player.findInBag(Item(55)), 1);
    alchemy().update();
    EXPECT_EQ(alchemy().maximum, 0u);
    EXPECT_EQ(alchemy().createMaxButton.getText(), "Create Max (0)");
    EXPECT_TRUE(alchemy().createButton.hidden);
    EXPECT_TRUE(alchemy().createMaxButton.hidden);
    EXPECT_FALSE(alchemy().cancelButton.hidden);
    EXPECT_NE(alchemy().requirements.getText().find(colorCode(200, 100, 100, 255) + "\n1x " +
                                                    Item(55).getName()),
              std::string::npos);
}

}  // namespace
