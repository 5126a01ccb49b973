// The spell shop and town official panels of the shop dialog on the
// headless interface: the circle filter, the columns, the wheel, the spell
// and cape requests, and the citizenship row.

#include "gameui/shop_fixture.h"
#include "gfx/text_gfx.h"
#include "net/msg/connection_msgs.h"

namespace {

// Column headers carry a colour code in front of the word, so each column's text is that header
// followed by one line per shown row.
const std::string kIntel = colorCode(120, 40, 180, 255) + "Intel";
const std::string kPrice = colorCode(210, 150, 45, 255) + "Price";

class ShopDialogPanels : public ShopTest {
public:
    // Opens the spell panel before handing it the list, then moves the clock past the request gate
    // so the dialog's later requests are not held back.
    void openSpellShop(std::vector<uint16_t> ids) {
        shop().openShopPanelKind4();
        shop().setSpellList(AesSpellListMsg(std::move(ids)));
        openGate();
    }
};

}  // namespace

// The learned spell 2 (Heal, row 1) is drawn in black, while the unlearned row 0 keeps the purple
// shade; circle I's page button takes the lighter brown of the selected page.
TEST_F(ShopDialogPanels, spellShopShowsTheCircleWithKnownSpellsInBlack) {
    me().learnSpell(2);
    // Unsorted with a duplicate: the shop keeps each id once, ascending.
    openSpellShop({13, 4, 2, 1, 2});
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Magic Shot", "Heal", "Spare11"}));
    EXPECT_EQ(row(0).text->hAlign, 2);
    EXPECT_TRUE(textColourIs(row(0), 0.22, 0.09, 0.33));
    EXPECT_TRUE(textColourIs(row(1), 0.0, 0.0, 0.0));
    EXPECT_EQ(shop().intelColumn.getText(), kIntel + "\n18\n20\n999");
    // Spell 4 is not for sale: its price reads 999,999.
    EXPECT_EQ(shop().priceColumn.getText(), kPrice + "\n120\n100\n999,999");
    EXPECT_TRUE(textColourIs(*shop().pageButtons[0], 0.52, 0.29, 0.1));
    EXPECT_TRUE(textColourIs(*shop().pageButtons[1], 0.22, 0.09, 0.0));
    for (auto& circle : shop().pageButtons) {
        EXPECT_FALSE(circle->hidden);
    }
    EXPECT_TRUE(shop().listSlider.hidden);

    // Circle II (index 1) holds only spell 13; circle X (index 9) holds none, so both columns fall
    // back to their bare headers.
    click(*shop().pageButtons[1]);
    EXPECT_EQ(shownRows(), std::vector<std::string>{"Recall"});
    click(*shop().pageButtons[9]);
    EXPECT_TRUE(shownRows().empty());
    EXPECT_EQ(shop().intelColumn.getText(), kIntel);
    EXPECT_EQ(shop().priceColumn.getText(), kPrice);
}

TEST_F(ShopDialogPanels, spellRowRequestsTheSpellAndTurnsBlackOnceTaught) {
    openSpellShop({1, 2});
    // Row 1 is spell 2: the click sends one request for that id and leaves the panel on the spell
    // shop.
    clickRow(1);
    const auto sent = sentOf<AesSpellRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].spellId, 2);
    EXPECT_EQ(shop().panel, ShopPanel::SpellShop);

    me().learnSpell(2);
    // update() recolours the rows from the player's spells without reopening the panel.
    shop().update();
    EXPECT_TRUE(textColourIs(row(1), 0.0, 0.0, 0.0));
    EXPECT_TRUE(textColourIs(row(0), 0.22, 0.09, 0.33));
}

TEST_F(ShopDialogPanels, wheelStepsThroughTheCirclesAndClampsAtIAndX) {
    openSpellShop({1, 13});
    MouseState mouse;
    // Twelve steps up stop at index 9 and twelve steps down stop at 0; the wheel reports the event
    // as used even when clamped.
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(shop().mouseWheel(mouse, 1));
    }
    EXPECT_EQ(shop().spellCircle, 9u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(shop().mouseWheel(mouse, -1));
    }
    EXPECT_EQ(shop().spellCircle, 0u);
    EXPECT_EQ(shownRows(), std::vector<std::string>{"Magic Shot"});

    // Every opening starts at circle I.
    shop().mouseWheel(mouse, 1);
    shop().openShopPanelKind4();
    EXPECT_EQ(shop().spellCircle, 0u);
}

TEST_F(ShopDialogPanels, capeRowOffersTheServersPriceInEnemyKills) {
    // Before any cape message the row shows the price 9999 in black.
    shop().openTownPanel(1);
    EXPECT_EQ(row(6).getText(), "Trade 9999 EKs for Champion's Cape");
    EXPECT_TRUE(textColourIs(row(6), 0.0, 0.0, 0.0));
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"Request Ecdelton citizenship",
                                                     "Trade 9999 EKs for Champion's Cape"}));

    // Kills are set first, so the row's colour, recomputed when the cape message arrives, compares
    // 40 kills with the new price of 30.
    me().enemyKills = 40;
    // One message sets both the shop's cape price and the character dialog's factor and bonus.
    screen().setHeroCape(AesHeroCapeMsg(1.5f, 20, 30));
    EXPECT_EQ(shop().capePrice, 30);
    EXPECT_FLOAT_EQ(screen().characterDialog.championCapeFactor, 1.5f);
    EXPECT_EQ(screen().characterDialog.championCapeBonus, 20);
    EXPECT_EQ(row(6).getText(), "Trade 30 EKs for Champion's Cape");
    EXPECT_TRUE(textColourIs(row(6), 0.22, 0.09, 0.0));

    // The price lasts past the next opening.
    shop().openTownPanel(2);
    EXPECT_EQ(row(6).getText(), "Trade 30 EKs for Champion's Cape");
    EXPECT_EQ(row(5).getText(), "Request Arbranau citizenship");
}

TEST_F(ShopDialogPanels, citizenshipRowAsksOnlyForAPlayerWithoutTown) {
    shop().openTownPanel(2);
    EXPECT_TRUE(textColourIs(row(5), 0.22, 0.09, 0.0));
    clickRow(5);
    auto sent = sentOf<AesCitizenshipRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].town, 2);
    EXPECT_TRUE(sentOf<AesPurchaseHeroGearMsg>().empty());

    me().town = 1;
    shop().openTownPanel(1);
    EXPECT_TRUE(textColourIs(row(5), 0.0, 0.0, 0.0));
    // A player who already has a town gets a black row, and clicking it sends no second request.
    clickRow(5);
    EXPECT_EQ(sentOf<AesCitizenshipRequestMsg>().size(), 1u);
    EXPECT_EQ(shop().panel, ShopPanel::Town);
}
