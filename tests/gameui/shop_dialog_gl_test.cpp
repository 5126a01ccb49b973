// The shop dialog drawn by the interface over the world, through the
// window's frame on the generated content under Xvfb: each panel shows
// inside the dialog's place and nowhere else, and the amount panel draws
// its item's icon. A picture of each panel goes to the working directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gameui/game_ui_screen.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/shop_msgs.h"
#include "session/game_window_fixture.h"
#include "world/gold.h"

namespace {

using namespace gamewindow;

// Window fractions (x from the left, y from the bottom).
struct Area {
    double x0, y0, x1, y1;
};

// Inside the dialog's place (0.325, 0.15, 0.675, 0.905), and a strip to its
// right that no shown dialog covers.
constexpr Area kInside{0.34, 0.17, 0.66, 0.88};
constexpr Area kBeside{0.72, 0.5, 0.9, 0.88};

class ShopDialogGl : public GameWindowFixture {
protected:
    void SetUp() override {
        GameUiScreen::install();
        GameWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ui().resetInterface();
        // Only the shop dialog over the world.
        ui().helpDialog.hide();
        ASSERT_TRUE(game->player.addToBag(Gold(100000)));
        frame();
        frame();
        bare = colours();
    }

    void TearDown() override {
        GameWindowFixture::TearDown();
        setGameUiFactory({});
    }

    GameUiScreen& ui() { return static_cast<GameUiScreen&>(game->interface()); }
    ShopDialog& shop() { return ui().shopDialog; }

    // The share of an area's pixels that differ from the reference.
    double changedShare(const Area& a, const std::vector<uint8_t>& reference) const {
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
                    difference += std::abs(int{now[at + c]} - int{reference[at + c]});
                }
                changed += difference > 24 ? 1 : 0;
                ++total;
            }
        }
        return total == 0 ? 0.0 : static_cast<double>(changed) / total;
    }

    void expectDrawnInItsPlaceOnly() {
        EXPECT_GT(changedShare(kInside, bare), 0.5);
        EXPECT_LT(changedShare(kBeside, bare), 0.05);
    }

    std::vector<uint8_t> bare;
};

TEST_F(ShopDialogGl, shopListAndAmountPanelWithItsIcon) {
    shop().openShopPanel();
    shop().setShopList(AesShopListMsg({{0, 3}, {2, 1001}, {1, 6}, {1, 4001}}));
    frame();
    ASSERT_TRUE(savePicture("shop_list.png"));
    expectDrawnInItsPlaceOnly();

    shop().onChildClicked(shop().rowButtons[1].get());
    ASSERT_EQ(shop().panel, ShopPanel::Amount);
    frame();
    ASSERT_TRUE(savePicture("shop_amount.png"));
    expectDrawnInItsPlaceOnly();
    const std::vector<uint8_t> withIcon = colours();

    // Without an item the panel draws no icon: the icon's square (centred
    // at 0.499 and 0.807 of the dialog) differs.
    shop().selectedItem.reset();
    frame();
    EXPECT_GT(changedShare({0.485, 0.74, 0.515, 0.78}, withIcon), 0.1);
}

TEST_F(ShopDialogGl, spellShopAndTownPanels) {
    shop().openShopPanelKind4();
    shop().setSpellList(AesSpellListMsg({1, 2, 3, 13}));
    frame();
    ASSERT_TRUE(savePicture("shop_spell_shop.png"));
    expectDrawnInItsPlaceOnly();

    shop().openTownPanel(1);
    frame();
    ASSERT_TRUE(savePicture("shop_town.png"));
    expectDrawnInItsPlaceOnly();
}

TEST_F(ShopDialogGl, guildMenuAndJoinRequest) {
    shop().openGuildPanel();
    frame();
    ASSERT_TRUE(savePicture("shop_guild_menu.png"));
    expectDrawnInItsPlaceOnly();

    ui().showGuildJoinRequest(AesJoinGuildRequestMsg("", "Bob"));
    frame();
    ASSERT_TRUE(savePicture("shop_join_request.png"));
    expectDrawnInItsPlaceOnly();
}

}  // namespace
