// The drop prompt, the trade dialog and the level-up dialog drawn by the
// interface over the world, through the window's frame on the generated
// content under Xvfb: each shows inside its place and nowhere else. A
// picture of each goes to the working directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gameui/dialog_gl_fixture.h"
#include "net/msg/item_msgs.h"
#include "world/gold.h"
#include "world/item.h"
#include "world/weapon.h"

namespace {

using namespace gamewindow;

class DropDialogGl : public DialogGlFixture {
protected:
    void SetUp() override {
        DialogGlFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        resetWithoutHelp();
        std::unique_ptr<Item> potions = createItem(3);
        potions->setCount(20);
        ASSERT_TRUE(game->player.addToBag(*potions));
        keepBare();
    }
};

class TradeDialogGl : public DropDialogGl {};
class LevelUpDialogGl : public DropDialogGl {};

TEST_F(DropDialogGl, theDropPromptShowsInItsPlace) {
    ui().dropDialog.showDropPrompt(0);
    frame();
    ASSERT_TRUE(savePicture("drop_prompt.png"));
    expectDrawnOnlyAt({0.36, 0.36, 0.64, 0.64}, {0.7, 0.36, 0.9, 0.64});
}

TEST_F(TradeDialogGl, aTradeWithItemsOnBothSidesShowsItsHoveredIcon) {
    std::unique_ptr<Item> potions = createItem(3);
    potions->setCount(20);
    const AesTradeStatusMsg status("Bo", "Ann", {potions->getBinary(), Weapon(2).getBinary()},
                                   {Gold(1250).getBinary()}, true, false);
    ui().tradeDialog.applyStatus(status);
    frame();
    const std::vector<uint8_t> unhovered = colours();
    ui().tradeDialog.hoveredRow = 1;
    ui().tradeDialog.refresh();
    frame();
    ASSERT_TRUE(savePicture("trade_dialog.png"));
    expectDrawnOnlyAt({0.12, 0.12, 0.88, 0.88}, {0.91, 0.12, 0.99, 0.88});
    // The icon above the description box appeared.
    EXPECT_GT(changedShare({0.47, 0.67, 0.53, 0.72}, unhovered), 0.1);
}

TEST_F(LevelUpDialogGl, theLevelUpDialogShowsInItsPlace) {
    ui().levelUpDialog.show();
    frame();
    ASSERT_TRUE(savePicture("level_up_dialog.png"));
    expectDrawnOnlyAt({0.16, 0.21, 0.56, 0.87}, {0.6, 0.21, 0.7, 0.87});
}

}  // namespace
