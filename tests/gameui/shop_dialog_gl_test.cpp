// The shop dialog drawn by the interface over the world, through the
// window's frame on the generated content under Xvfb: each panel shows
// inside the dialog's place and nowhere else, and the amount panel draws
// its item's icon. A picture of each panel goes to the working directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gameui/dialog_gl_fixture.h"
#include "net/msg/guild_msgs.h"
#include "net/msg/shop_msgs.h"
#include "world/gold.h"

namespace {

using namespace gamewindow;

// Inside the dialog's place (0.325, 0.15, 0.675, 0.905), and a strip to its
// right that no shown dialog covers.
constexpr Area kInside{0.34, 0.17, 0.66, 0.88};
constexpr Area kBeside{0.72, 0.5, 0.9, 0.88};

class ShopDialogGl : public DialogGlFixture {
protected:
    void SetUp() override {
        DialogGlFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        resetWithoutHelp();
        ASSERT_TRUE(game->player.addToBag(Gold(100000)));
        keepBare();
    }

    ShopDialog& shop() { return ui().shopDialog; }

    void expectDrawnInItsPlaceOnly() { expectDrawnOnlyAt(kInside, kBeside); }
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
