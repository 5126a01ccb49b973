// The drop prompt, the trade dialog and the level-up dialog drawn by the
// interface over the world, through the window's frame on the generated
// content under Xvfb: each shows inside its place and nowhere else. A
// picture of each goes to the working directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gameui/game_ui_screen.h"
#include "net/msg/item_msgs.h"
#include "session/game_window_fixture.h"
#include "world/gold.h"
#include "world/item.h"
#include "world/weapon.h"

namespace {

using namespace gamewindow;

// Window fractions (x from the left, y from the bottom).
struct Area {
    double x0, y0, x1, y1;
};

class ItemPromptsGl : public GameWindowFixture {
protected:
    void SetUp() override {
        GameUiScreen::install();
        GameWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ui().resetInterface();
        // Only the dialog under test over the world.
        ui().helpDialog.hide();
        std::unique_ptr<Item> potions = createItem(3);
        potions->setCount(20);
        ASSERT_TRUE(game->player.addToBag(*potions));
        frame();
        frame();
        bare = colours();
    }

    void TearDown() override {
        GameWindowFixture::TearDown();
        setGameUiFactory({});
    }

    GameUiScreen& ui() { return static_cast<GameUiScreen&>(game->interface()); }

    // The share of an area's pixels that differ from the bare world.
    double changedShare(const Area& a) const {
        const std::vector<uint8_t> now = colours();
        const int w = window().width;
        const int h = window().height;
        int changed = 0;
        int total = 0;
        for (int y = static_cast<int>(a.y0 * h); y < static_cast<int>(a.y1 * h); ++y) {
            for (int x = static_cast<int>(a.x0 * w); x < static_cast<int>(a.x1 * w); ++x) {
                const size_t at =
                    (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                int difference = 0;
                for (size_t c = 0; c < 3; ++c) {
                    difference += std::abs(int{now[at + c]} - int{bare[at + c]});
                }
                changed += difference > 24 ? 1 : 0;
                ++total;
            }
        }
        return total == 0 ? 0.0 : static_cast<double>(changed) / total;
    }

    // Most of the dialog's place changed, a strip beside it did not.
    void expectDrawnOnlyAt(const Area& place, const Area& beside) {
        EXPECT_GT(changedShare(place), 0.5);
        EXPECT_LT(changedShare(beside), 0.05);
    }

    std::vector<uint8_t> bare;
};

class TradeDialogGl : public ItemPromptsGl {};
class LevelUpDialogGl : public ItemPromptsGl {};

TEST_F(ItemPromptsGl, theDropPromptShowsInItsPlace) {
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
    bare = unhovered;
    EXPECT_GT(changedShare({0.47, 0.67, 0.53, 0.72}), 0.1);
}

TEST_F(LevelUpDialogGl, theLevelUpDialogShowsInItsPlace) {
    ui().levelUpDialog.show();
    frame();
    ASSERT_TRUE(savePicture("level_up_dialog.png"));
    expectDrawnOnlyAt({0.16, 0.21, 0.56, 0.87}, {0.6, 0.21, 0.7, 0.87});
}

}  // namespace
