// The shop dialog's frame and its four shop panels on the headless
// interface: the panel transitions, the list window, the amount of a
// purchase with its caps, the armour versions of a list, the sell list and
// the warehouse; requests read back from the resend records.

#include <algorithm>
#include <functional>
#include <limits>
#include <ostream>

#include "gameui/shop_fixture.h"
#include "net/msg/connection_msgs.h"
#include "net/msg/equipment_msgs.h"
#include "world/armor.h"
#include "world/weapon.h"

namespace {

// One row of the dialog's transition table: how the panel is reached, the
// event, the panel after it and what the event must have sent or changed.
struct Transition {
    const char* name;
    // arrange builds the starting panel, act fires the event, and check reads what it sent or
    // changed. next is the panel expected right after act.
    std::function<void(ShopTest&)> arrange;
    std::function<void(ShopTest&)> act;
    ShopPanel next;
    std::function<void(ShopTest&)> check;
};

// Two kind-0 goods, ids 12 and 17, so row 1 is item 17. The gold covers any purchase the rows
// below make.
void openListedShop(ShopTest& t) {
    t.giveGold(100000);
    t.shop().openShopPanel();
    t.shop().setShopList(AesShopListMsg({{0, 12}, {0, 17}}));
    t.openGate();
}

// The assert ends arrange early on a wrong panel, and followTheTable stops on that fatal failure
// before acting.
void openAmount(ShopTest& t) {
    openListedShop(t);
    t.clickRow(1);
    ASSERT_EQ(t.shop().panel, ShopPanel::Amount);
}

// Item 3 takes one bag slot each, so n potions fill slots 0 to n-1.
void fillBag(ShopTest& t, int potions) {
    for (int i = 0; i < potions; ++i) {
        ASSERT_TRUE(t.me().addToBag(Item(3)));
    }
}

// The sell list then holds bag slots 0 and 1, each with one potion.
void openSellOfTwo(ShopTest& t) {
    fillBag(t, 2);
    t.shop().openShopPanelKind2();
    t.shop().addSellSlot(0);
    t.shop().addSellSlot(1);
    t.openGate();
}

// Row 0 is item 12 and row 1 a stack of 40 of item 165. Withdrawing row 1 sends index 1 and the
// whole 40.
void openWarehouse(ShopTest& t) {
    t.shop().openShopPanelKind3();
    AesWhInventoryMsg inventory;
    Item arrows(165);
    arrows.setCount(40);
    inventory.items = {Item(12).getBinary(), arrows.getBinary()};
    t.shop().setWarehouseInventory(inventory);
    t.openGate();
}

// An empty guild name means no guild. With the master flag, they decide which menu rows exist and
// what they do.
void openGuildMenu(ShopTest& t, const std::string& guild, bool master) {
    t.me().guildName = guild;
    t.me().isGuildMaster = master;
    t.shop().openGuildPanel();
}

void showJoinRequest(ShopTest& t) {
    openGuildMenu(t, "Owls", true);
    t.shop().showGuildJoinRequest(AesJoinGuildRequestMsg("", "Bob"));
}

// For transitions whose only effect is the panel change.
void sendsNothing(ShopTest&) {}

// caseName makes each row's name its test name.
const Transition kTransitions[] = {
    {"ShopRowChoosesItem", openListedShop, [](ShopTest& t) { t.clickRow(1); }, ShopPanel::Amount,
     [](ShopTest& t) {
         // Choosing a good starts the amount entry at 1.
         ASSERT_NE(t.shop().selectedItem, nullptr);
         EXPECT_EQ(t.shop().selectedItem->getItemId(), 17);
         EXPECT_EQ(t.shop().amountEntry.editText, "1");
     }},
    {"ShopSellItemsEmptiesList", openListedShop,
     [](ShopTest& t) {
         // A slot with no item is put on the list first. Sell Items from the shop panel then
         // empties the list and opens panel Sell.
         t.shop().sellSlots.push_back(SellSlot{4, nullptr});
         t.click(t.shop().actionButton);
     },
     ShopPanel::Sell, [](ShopTest& t) { EXPECT_TRUE(t.shop().sellSlots.empty()); }},
    {"ShopRepairRepairsAll",
     [](ShopTest& t) {
         // Endurance 1 leaves the weapon needing repair, so Repair sends one request with all set
         // and stays on the shop panel.
         Weapon worn(1001);
         worn.setEndurance(1);
         ASSERT_TRUE(t.me().addToBag(worn));
         openListedShop(t);
     },
     [](ShopTest& t) { t.click(t.shop().repairButton); }, ShopPanel::Shop,
     [](ShopTest& t) {
         const auto sent = t.sentOf<AesRepairRequestMsg>();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_TRUE(sent[0].all);
     }},
    {"AmountBuyPurchases", openAmount, [](ShopTest& t) { t.click(t.shop().buyButton); },
     ShopPanel::Shop,
     [](ShopTest& t) {
         const auto sent = t.sentOf<AesPurchaseRequestMsg>();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(sent[0].itemId, 17);
         EXPECT_EQ(sent[0].count, 1);
     }},
    {"AmountCancel", openAmount, [](ShopTest& t) { t.click(t.shop().cancelButton); },
     ShopPanel::Shop, [](ShopTest& t) { EXPECT_TRUE(t.sentOf<AesPurchaseRequestMsg>().empty()); }},
    {"AmountPlusMinusAndTyping", openAmount,
     [](ShopTest& t) {
         // Plus twice from 1 gives 3, and minus gives 2. A typed '7' is appended to the text,
         // giving "27", and the panel stays on Amount.
         t.click(t.shop().plusButton);
         t.click(t.shop().plusButton);
         EXPECT_EQ(t.shop().amountEntry.editText, "3");
         t.click(t.shop().minusButton);
         EXPECT_EQ(t.shop().amountEntry.editText, "2");
         KeyState keys;
         t.shop().charTyped('7', keys);
     },
     ShopPanel::Amount, [](ShopTest& t) { EXPECT_EQ(t.shop().amountEntry.editText, "27"); }},
    {"SellSellItemsSells", openSellOfTwo, [](ShopTest& t) { t.click(t.shop().actionButton); },
     ShopPanel::Shop,
     [](ShopTest& t) {
         // Sell Items sends both listed slots in the order they were added, then empties the list.
         const auto sent = t.sentOf<AesSellRequestMsg>();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(sent[0].bagSlots, (std::vector<uint8_t>{0, 1}));
         EXPECT_TRUE(t.shop().sellSlots.empty());
     }},
    {"SellCancelEmptiesList", openSellOfTwo, [](ShopTest& t) { t.click(t.shop().cancelButton); },
     ShopPanel::Shop,
     [](ShopTest& t) {
         // Cancel empties the list without sending.
         EXPECT_TRUE(t.shop().sellSlots.empty());
         EXPECT_TRUE(t.sentOf<AesSellRequestMsg>().empty());
     }},
    {"SellRowRemovesSlot", openSellOfTwo, [](ShopTest& t) { t.clickRow(0); }, ShopPanel::Sell,
     [](ShopTest& t) {
         // Clicking row 0 removes slot 0 from the list, leaving slot 1.
         ASSERT_EQ(t.shop().sellSlots.size(), 1u);
         EXPECT_EQ(t.shop().sellSlots[0].bagSlot, 1);
     }},
    {"WarehouseRowWithdraws", openWarehouse, [](ShopTest& t) { t.clickRow(1); },
     ShopPanel::Warehouse,
     [](ShopTest& t) {
         // Index 1 is the arrows' place in the inventory; amount 40 takes the whole stack.
         const auto sent = t.sentOf<AesWhTransactionMsg>();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(sent[0].warehouseIndex, 1);
         EXPECT_EQ(sent[0].amount, 40u);
     }},
    {"SpellShopCircleButton", [](ShopTest& t) { t.shop().openShopPanelKind4(); },
     [](ShopTest& t) { t.click(*t.shop().pageButtons[3]); }, ShopPanel::SpellShop,
     [](ShopTest& t) { EXPECT_EQ(t.shop().spellCircle, 3u); }},
    {"TownCapeRow", [](ShopTest& t) { t.shop().openTownPanel(1); },
     [](ShopTest& t) { t.clickRow(6); }, ShopPanel::Town,
     [](ShopTest& t) { EXPECT_EQ(t.sentOf<AesPurchaseHeroGearMsg>().size(), 1u); }},
    {"GuildMenuCreateWithoutGuild",
     [](ShopTest& t) {
         // Stale text in the entry shows that entering GuildName clears it.
         openGuildMenu(t, "", false);
         t.shop().amountEntry.setText("old");
     },
     [](ShopTest& t) { t.clickRow(0); }, ShopPanel::GuildName,
     [](ShopTest& t) { EXPECT_EQ(t.shop().amountEntry.editText, ""); }},
    {"GuildMenuTicket", [](ShopTest& t) { openGuildMenu(t, "", false); },
     [](ShopTest& t) { t.clickRow(2); }, ShopPanel::GuildMenu,
     [](ShopTest& t) {
         // Without a guild, row 2 buys one of kind 0 item 168 through an ordinary purchase
         // request, and the menu stays.
         const auto sent = t.sentOf<AesPurchaseRequestMsg>();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(sent[0].itemKind, 0);
         EXPECT_EQ(sent[0].itemId, 168);
         EXPECT_EQ(sent[0].count, 1);
     }},
    {"GuildMenuWithdrawAsMember", [](ShopTest& t) { openGuildMenu(t, "Owls", false); },
     [](ShopTest& t) { t.clickRow(4); }, ShopPanel::GuildWithdraw, sendsNothing},
    {"GuildMenuRemoveAsMaster", [](ShopTest& t) { openGuildMenu(t, "Owls", true); },
     [](ShopTest& t) { t.clickRow(6); }, ShopPanel::GuildMembers,
     [](ShopTest& t) { EXPECT_EQ(t.sentOf<AesGetGuildMembersMsg>().size(), 1u); }},
    {"GuildMenuDisbandAsMaster", [](ShopTest& t) { openGuildMenu(t, "Owls", true); },
     [](ShopTest& t) { t.clickRow(8); }, ShopPanel::GuildDisband, sendsNothing},
    {"GuildNameCreate",
     [](ShopTest& t) {
         openGuildMenu(t, "", false);
         t.clickRow(0);
         KeyState keys;
         // One character at a time, as the entry receives typed keys.
         for (const char c : std::string("Night Owls")) {
             t.shop().charTyped(c, keys);
         }
     },
     [](ShopTest& t) { t.click(t.shop().actionButton); }, ShopPanel::GuildMenu,
     [](ShopTest& t) {
         const auto sent = t.sentOf<AesCreateGuildMsg>();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(sent[0].guildName, "Night Owls");
     }},
    {"GuildMembersKick",
     [](ShopTest& t) {
         openGuildMenu(t, "Owls", true);
         t.clickRow(6);
         // The members reply lists Ann and Cid, so row 1 is Cid and clicking it kicks him.
         AesGuildMembersMsg members("Owls");
         members.memberNames = {"Ann", "Cid"};
         t.shop().setGuildMembers(members);
     },
     [](ShopTest& t) { t.clickRow(1); }, ShopPanel::GuildMenu,
     [](ShopTest& t) {
         const auto sent = t.sentOf<AesKickGuildMemberMsg>();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(sent[0].memberName, "Cid");
     }},
    {"GuildDisbandConfirm",
     [](ShopTest& t) {
         openGuildMenu(t, "Owls", true);
         t.clickRow(8);
     },
     [](ShopTest& t) { t.click(t.shop().actionButton); }, ShopPanel::GuildMenu,
     [](ShopTest& t) { EXPECT_EQ(t.sentOf<AesDisbandGuildMsg>().size(), 1u); }},
    {"GuildWithdrawConfirm",
     [](ShopTest& t) {
         openGuildMenu(t, "Owls", false);
         t.clickRow(4);
     },
     [](ShopTest& t) { t.click(t.shop().actionButton); }, ShopPanel::GuildMenu,
     [](ShopTest& t) {
         // Withdrawing from the guild is sent as a kick of the player's own name.
         const auto sent = t.sentOf<AesKickGuildMemberMsg>();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(sent[0].memberName, kOwnName);
     }},
    {"GuildPanelsCancel",
     [](ShopTest& t) {
         openGuildMenu(t, "Owls", true);
         // Members and Disband return by Cancel here, Withdraw in the event.
         for (const size_t menuRow : {6, 8}) {
             t.clickRow(menuRow);
             t.click(t.shop().cancelButton);
             ASSERT_EQ(t.shop().panel, ShopPanel::GuildMenu);
         }
         // As a plain member, row 4 leads to the Withdraw panel, whose Cancel is the event.
         t.me().isGuildMaster = false;
         t.clickRow(4);
     },
     [](ShopTest& t) { t.click(t.shop().cancelButton); }, ShopPanel::GuildMenu,
     [](ShopTest& t) {
         // No Cancel sent a kick or a disband.
         EXPECT_TRUE(t.sentOf<AesKickGuildMemberMsg>().empty());
         EXPECT_TRUE(t.sentOf<AesDisbandGuildMsg>().empty());
     }},
    {"JoinRequestAccept", showJoinRequest, [](ShopTest& t) { t.click(t.shop().actionButton); },
     ShopPanel::GuildMenu,
     [](ShopTest& t) {
         // Accept answers Bob with accepted set and hides the dialog, while the panel stays
         // GuildMenu.
         const auto sent = t.sentOf<AesJoinGuildResponseMsg>();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(sent[0].playerName, "Bob");
         EXPECT_TRUE(sent[0].accepted);
         EXPECT_TRUE(t.shop().hidden);
     }},
    {"JoinRequestDecline", showJoinRequest, [](ShopTest& t) { t.click(t.shop().cancelButton); },
     ShopPanel::GuildMenu,
     [](ShopTest& t) {
         // Decline answers with accepted cleared and also hides the dialog.
         const auto sent = t.sentOf<AesJoinGuildResponseMsg>();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_FALSE(sent[0].accepted);
         EXPECT_TRUE(t.shop().hidden);
     }},
    {"BagDropOpensSell",
     [](ShopTest& t) {
         // The potion in slot 0 dropped on an open shop list switches it to panel Sell with one
         // row.
         fillBag(t, 1);
         openListedShop(t);
     },
     [](ShopTest& t) { t.shop().addSellSlot(0); }, ShopPanel::Sell,
     [](ShopTest& t) { EXPECT_EQ(t.shownRows().size(), 1u); }},
    {"BagDropOnWarehouseStays",
     [](ShopTest& t) {
         // A drop while the warehouse is shown keeps that panel and leaves the sell list empty.
         fillBag(t, 1);
         openWarehouse(t);
     },
     [](ShopTest& t) { t.shop().addSellSlot(0); }, ShopPanel::Warehouse,
     [](ShopTest& t) { EXPECT_TRUE(t.shop().sellSlots.empty()); }},
    {"ServerJoinRequest", openListedShop,
     [](ShopTest& t) { t.shop().showGuildJoinRequest(AesJoinGuildRequestMsg("", "Bob")); },
     ShopPanel::GuildJoinRequest,
     [](ShopTest& t) {
         // A join request from the server takes over even a shop panel. It shows its prompt and
         // relabels Cancel as Decline.
         EXPECT_FALSE(t.shop().hidden);
         EXPECT_EQ(t.shop().promptText.getText(),
                   "Bob requested to join your guild, do you accept?");
         EXPECT_EQ(t.shop().cancelButton.getText(), "Decline");
     }},
};

class ShopDialogTest : public ShopTest {};

class ShopDialogTransitions : public ShopTest, public ::testing::WithParamInterface<Transition> {};

}  // namespace

// Each row runs arrange, stops if arrange failed fatally, opens the gate, runs act, checks the
// panel and then runs check.
TEST_P(ShopDialogTransitions, followTheTable) {
    const Transition& row = GetParam();
    row.arrange(*this);
    ASSERT_FALSE(HasFatalFailure());
    openGate();
    row.act(*this);
    EXPECT_EQ(shop().panel, row.next);
    row.check(*this);
}

INSTANTIATE_TEST_SUITE_P(ShopDialog, ShopDialogTransitions, ::testing::ValuesIn(kTransitions),
                         caseName<Transition>);

// Thirteen goods, ids 3 to 15, are more than the twelve rows, so the slider shows. At first row 0
// is id 3. With the slider at 0.0 the window ends at id 15, so row 0 becomes id 4, and buying from
// it sends item 4.
TEST_F(ShopDialogTest, ListWindowShowsTwelveOfThirteen) {
    std::vector<ShopEntry> goods;
    for (uint16_t id = 3; id < 16; ++id) {
        goods.push_back({0, id});
    }
    giveGold(100000);
    openShopOf(goods);
    EXPECT_FALSE(shop().listSlider.hidden);
    EXPECT_DOUBLE_EQ(shop().listSlider.wheelStep, 1.001);
    ASSERT_EQ(shownRows().size(), 12u);
    EXPECT_EQ(row(0).getText().rfind(Item(3).getName() + " (", 0), 0u);

    // The slider's bottom shows the last twelve; a row buys what it shows.
    shop().listSlider.setPosition(0.0);
    shop().update();
    EXPECT_EQ(row(11).getText().rfind(Item(15).getName() + " (", 0), 0u);
    clickRow(0);
    ASSERT_NE(shop().selectedItem, nullptr);
    EXPECT_EQ(shop().selectedItem->getItemId(), 4);
    click(shop().buyButton);
    const auto sent = sentOf<AesPurchaseRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].itemId, 4);
}

namespace {

// A purchase typed into the amount panel: the gold in the bag, the shop's
// good, what is typed, the entry the panel leaves and the count bought (0:
// nothing sent).
struct AmountCase {
    const char* name;
    uint64_t gold;
    uint16_t itemId;
    const char* typed;
    const char* entryAfter;
    const char* quantityShown;
    uint16_t bought;
};

// Item 17 costs 100 a unit, gold (164) 1 a unit.
const AmountCase kAmountCases[] = {
    {"CappedByGold", 150, 17, "5", "1", "Quantity: 1  Cost: 100", 1},
    {"NoGoldCapsAtZero", 0, 17, "1", "0", "Quantity: 0  Cost: 0", 0},
    {"CappedAtSixteenBits", 100000, 164, "70000", "65535", "Quantity: 65,535  Cost: 65,535", 65535},
    {"EmptyEntryShowsOneBuysNothing", 1000, 17, "", "", "Quantity: 1  Cost: 100", 0},
    {"TextIsNoNumber", 1000, 17, "x", "x", "Quantity: 1  Cost: 100", 0},
};

class ShopDialogAmount : public ShopTest, public ::testing::WithParamInterface<AmountCase> {};

}  // namespace

// 150 gold affords one item at 100, so 5 is cut to 1. No gold caps the entry at 0 and sends
// nothing. 70000 of the one-gold item is cut to 65535. An empty or non-numeric entry stays as
// typed, the detail shows 1, and Buy sends nothing and keeps the panel.
TEST_P(ShopDialogAmount, capsWhatItShowsAndBuys) {
    const AmountCase& c = GetParam();
    // Gold is given only when the case has some, so the zero case has none in the bag.
    if (c.gold > 0) {
        giveGold(c.gold);
    }
    openShopOf({{0, c.itemId}});
    clickRow(0);
    typeAmount(c.typed);
    shop().update();
    EXPECT_EQ(shop().amountEntry.editText, c.entryAfter);
    EXPECT_NE(shop().detailText.getText().find(c.quantityShown), std::string::npos)
        << shop().detailText.getText();
    click(shop().buyButton);
    const auto sent = sentOf<AesPurchaseRequestMsg>();
    if (c.bought == 0) {
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(shop().panel, ShopPanel::Amount);
    } else {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].count, c.bought);
        EXPECT_EQ(shop().panel, ShopPanel::Shop);
    }
}

INSTANTIATE_TEST_SUITE_P(ShopDialog, ShopDialogAmount, ::testing::ValuesIn(kAmountCases),
                         caseName<AmountCase>);

// The cost is the count times the unit price: 1 x 100 is 100 and 3 x 0.5 gives 2. A NaN or
// negative price gives 0, and a product past 64 bits stops at UINT64_MAX instead of wrapping.
TEST(ShopDialogCost, isWholeInSixtyFourBits) {
    EXPECT_EQ(purchaseCost(1, 100.0), 100u);
    EXPECT_EQ(purchaseCost(3, 0.5), 2u);
    // Beyond 2,147,483,647: shown whole, not wrapped.
    EXPECT_EQ(purchaseCost(65535, 50000.0), 3276750000u);
    EXPECT_EQ(groupedNumberText(purchaseCost(65535, 50000.0)), "3,276,750,000");
    EXPECT_EQ(purchaseCost(5, std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(purchaseCost(5, -1.0), 0u);
    EXPECT_EQ(purchaseCost(UINT64_MAX, 1e10), UINT64_MAX);
}

namespace {

// An armour entry of a list and the versions it lists, male first.
struct GenderCase {
    const char* name;
    uint16_t armorId;
    std::vector<bool> female;
};

const GenderCase kGenderCases[] = {
    {"BodyArmourBoth", 6, {false, true}}, {"Armour2MaleOnly", 2, {false}},
    {"Armour3FemaleOnly", 3, {true}},     {"Armour4FemaleOnly", 4, {true}},
    {"Armour5FemaleOnly", 5, {true}},     {"Armour2003FemaleOnly", 2003, {true}},
    {"ShieldOnce", 4001, {false}},
};

class ShopDialogGender : public ShopTest, public ::testing::WithParamInterface<GenderCase> {};

}  // namespace

// Each armour id lists one or two versions; id 6 lists both, male first. The last listed version
// is bought twice, and the request carries kind 1, the armour id and that version's female flag.
TEST_P(ShopDialogGender, listsTheVersionsAndBuysTheChosenOne) {
    const GenderCase& c = GetParam();
    giveGold(10000000);
    me().strength = 500;
    openShopOf({{1, c.armorId}});
    ASSERT_EQ(shop().shopItems.size(), c.female.size());
    for (size_t i = 0; i < c.female.size(); ++i) {
        const auto* armor = dynamic_cast<const Armor*>(shop().shopItems[i].get());
        ASSERT_NE(armor, nullptr);
        EXPECT_EQ(armor->getArmorId(), c.armorId);
        EXPECT_EQ(!armor->isMaleVersion(), c.female[i]) << i;
    }
    clickRow(c.female.size() - 1);
    typeAmount("2");
    click(shop().buyButton);
    const auto sent = sentOf<AesPurchaseRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].itemKind, 1);
    EXPECT_EQ(sent[0].itemId, c.armorId);
    EXPECT_EQ(sent[0].female, c.female.back());
    EXPECT_EQ(sent[0].count, 2);
}

INSTANTIATE_TEST_SUITE_P(ShopDialog, ShopDialogGender, ::testing::ValuesIn(kGenderCases),
                         caseName<GenderCase>);

// Kind 7 is skipped, kind 2 id 1001 becomes a Weapon, and kind 0 id 12 follows it, so two goods
// remain in order.
TEST_F(ShopDialogTest, ListsOtherKindsAndSkipsUnknown) {
    openShopOf({{2, 1001}, {7, 12}, {0, 12}});
    ASSERT_EQ(shop().shopItems.size(), 2u);
    EXPECT_NE(dynamic_cast<const Weapon*>(shop().shopItems[0].get()), nullptr);
    EXPECT_EQ(shop().shopItems[1]->getItemId(), 12);
}

// Eleven potions. Dropping slot 0 twice keeps one entry. Slots 1 to 10 then fill the list to ten,
// so slot 10 is refused and the last entry is slot 9. Each row reads count, name and grouped sell
// price.
TEST_F(ShopDialogTest, SellListHoldsASlotOnceAndAtMostTen) {
    fillBag(*this, 11);
    shop().openShopPanelKind2();
    shop().addSellSlot(0);
    shop().addSellSlot(0);
    EXPECT_EQ(shop().sellSlots.size(), 1u);
    for (uint8_t slot = 1; slot <= 10; ++slot) {
        shop().addSellSlot(slot);
    }
    ASSERT_EQ(shop().sellSlots.size(), 10u);
    EXPECT_EQ(shop().sellSlots.back().bagSlot, 9);
    EXPECT_EQ(shownRows().size(), 10u);
    EXPECT_EQ(row(0).getText(),
              "1 " + Item(3).getName() + " (" + groupedNumberText(Item(3).getSellPrice()) + ")");

    // A drop outside panel Sell starts the list anew.
    shop().panel = ShopPanel::Shop;
    shop().addSellSlot(7);
    ASSERT_EQ(shop().sellSlots.size(), 1u);
    EXPECT_EQ(shop().sellSlots[0].bagSlot, 7);
}

// After the drops, slot 1 holds another item and slot 2 is empty. showPanel rebuilds the rows and
// hides row 2. Sell Items sends only slot 0, whose potion is unchanged.
TEST_F(ShopDialogTest, SellsOnlySlotsUnchangedSinceListed) {
    fillBag(*this, 3);
    shop().openShopPanelKind2();
    for (uint8_t slot = 0; slot < 3; ++slot) {
        shop().addSellSlot(slot);
    }
    // Slot 1 now holds something else, slot 2 nothing.
    me().removeFromBag(1, 1);
    ASSERT_TRUE(me().addToBag(Item(12)));
    ASSERT_EQ(me().getBagItem(1)->getItemId(), 12);
    me().removeFromBag(2, 1);
    shop().showPanel();
    EXPECT_TRUE(row(2).hidden);
    openGate();
    click(shop().actionButton);
    const auto sent = sentOf<AesSellRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bagSlots, std::vector<uint8_t>{0});
}

// The unreadable record gets no row, so row 1 shows the arrows. The withdrawal still sends index
// 2, the arrows' place in the message, not the row number, with bag slot 50 and all 40.
TEST_F(ShopDialogTest, WithdrawsTheClickedItemAfterAnUnreadableRecord) {
    shop().openShopPanelKind3();
    AesWhInventoryMsg inventory;
    Item arrows(165);
    arrows.setCount(40);
    const BinaryData whole = Item(13).getBinary();
    // A record of item 13's type holding only its payload's first byte, which cannot be read as an
    // item.
    const BinaryData truncated(static_cast<uint32_t>(whole.getType()), 1, whole.payload());
    inventory.items = {Item(12).getBinary(), truncated, arrows.getBinary()};
    shop().setWarehouseInventory(inventory);
    EXPECT_EQ(shownRows(),
              (std::vector<std::string>{Item(12).getName(), "40 " + arrows.getName()}));

    openGate();
    clickRow(1);
    const auto sent = sentOf<AesWhTransactionMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].warehouseIndex, 2);
    EXPECT_EQ(sent[0].bagSlot, 50);
    EXPECT_EQ(sent[0].amount, 40u);
}

// With the gate open, opening the sell kind sends one list request with kind2 set. Opening the
// warehouse straight after switches to it with only its placeholder, since no inventory has
// arrived.
TEST_F(ShopDialogTest, ListRequestInsideTheGateLeavesWarehouseEmpty) {
    openGate();
    shop().openShopPanelKind2();
    shop().openShopPanelKind3();
    const auto asked = sentOf<AesShopListRequestMsg>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].kind2);
    EXPECT_EQ(shop().panel, ShopPanel::Warehouse);
    EXPECT_EQ(shownRows(), std::vector<std::string>{"Drag & drop items to deposit"});
}

// On the shop panel the repair total follows getRepairTotal on each frame: 0 with nothing worn,
// then the worn weapon's cost. The kind-2 shop hides both the total and the Repair button.
TEST_F(ShopDialogTest, ShowsRepairTotalAndFollowsIt) {
    giveGold(100000);
    shop().openShopPanel();
    // The last total seen is the program's: this frame makes it 0.
    shop().update();
    EXPECT_EQ(shop().totalText.getText(), "Repair all:\n0 gold");
    EXPECT_FALSE(shop().repairButton.hidden);
    Weapon worn(1001);
    worn.setEndurance(1);
    ASSERT_TRUE(me().addToBag(worn));
    shop().update();
    EXPECT_EQ(shop().totalText.getText(),
              "Repair all:\n" + groupedNumberText(me().getRepairTotal()) + " gold");

    // A plain shop offers no repair.
    shop().openShopPanelKind2();
    EXPECT_TRUE(shop().repairButton.hidden);
    EXPECT_TRUE(shop().totalText.hidden);
}

namespace {

// A good's last detail line in the amount panel.
struct DetailCase {
    const char* name;
    ShopEntry good;
    const char* lastLine;
};

const DetailCase kDetailCases[] = {
    // Dice 2d7 and 2d8 without bonus, scaled by 2.7 and truncated.
    {"WeaponDamage", {2, 1001}, "\nDamage small: 5-37 large: 5-43"},
    {"ArmourDefensePoints", {1, 6}, "\nDefense: 12"},
    // The Wooden Shield absorbs 8 percent.
    {"ShieldAbsorptionInPercent", {1, 4001}, "\nDefense: 8"},
};

class ShopDialogDetail : public ShopTest, public ::testing::WithParamInterface<DetailCase> {};

}  // namespace

// The amount panel's detail starts with the item's description, then the quantity and cost, and
// ends with its fighting value. One icon is drawn for the chosen item, and Cancel returns to the
// shop list.
TEST_P(ShopDialogDetail, endsWithTheItemsFightingValue) {
    const DetailCase& c = GetParam();
    giveGold(100000);
    me().strength = 500;
    openShopOf({c.good});
    clickRow(0);
    const std::string detail = shop().detailText.getText();
    const std::string tail = c.lastLine;
    ASSERT_GE(detail.size(), tail.size()) << detail;
    EXPECT_EQ(detail.substr(detail.size() - tail.size()), tail) << detail;
    EXPECT_EQ(detail.rfind(shop().selectedItem->getDescription() + "\nQuantity: 1  Cost: ", 0), 0u);
    // The item's icon is drawn over the panel.
    EXPECT_EQ(shop().itemIcons.getDrawCount(), 1u);
    click(shop().cancelButton);
    EXPECT_EQ(shop().panel, ShopPanel::Shop);
}

INSTANTIATE_TEST_SUITE_P(ShopDialog, ShopDialogDetail, ::testing::ValuesIn(kDetailCases),
                         caseName<DetailCase>);

// Hovering row 1 lights its text and shows item 13's description. With picked id -1 nothing is
// under the pointer, so the hover stays. Picking a dialog widget that is not a row clears the
// hover to kNoRow and empties the info text.
TEST_F(ShopDialogTest, HoverHighlightsTheRowAndDescribesAWarehouseItem) {
    shop().openShopPanelKind3();
    AesWhInventoryMsg inventory;
    inventory.items = {Item(12).getBinary(), Item(13).getBinary()};
    shop().setWarehouseInventory(inventory);
    window.pickedObjId = row(1).getObjId();
    MouseState mouse;
    shop().mouseMove(mouse);
    EXPECT_EQ(shop().hoveredRow, 1u);
    EXPECT_TRUE(textColourIs(row(1), 0.52, 0.29, 0.1));
    EXPECT_TRUE(textColourIs(row(0), 0.22, 0.09, 0.0));
    EXPECT_EQ(shop().infoText.getText(), Item(13).getDescription());

    // Off the dialog nothing changes; over its background the row is left.
    window.pickedObjId = -1;
    shop().mouseMove(mouse);
    EXPECT_EQ(shop().hoveredRow, 1u);
    // The prompt may have no object id, -1; then the Cancel button is picked instead.
    window.pickedObjId = shop().promptText.getObjId() != -1 ? shop().promptText.getObjId()
                                                            : shop().cancelButton.getObjId();
    shop().mouseMove(mouse);
    EXPECT_EQ(shop().hoveredRow, ShopDialog::kNoRow);
    EXPECT_EQ(shop().infoText.getText(), "");
}

namespace {

// How a listed slot's item changes after it was dropped on the sell list.
// Slot 0 holds a Fish, slot 1 a Red Potion, slot 2 40 Arrows.
struct SellChange {
    const char* name;
    uint8_t slot;
    std::function<void(ShopTest&)> change;
};

const SellChange kSellChanges[] = {
    {"APotionDrunk", 1, [](ShopTest& t) { t.me().removeFromBag(1, 1); }},
    {"AStackShrank", 2, [](ShopTest& t) { t.me().removeFromBag(2, 5); }},
    {"AStackGrew", 2,
     [](ShopTest& t) {
         Item more(165);
         more.setCount(10);
         ASSERT_TRUE(t.me().addToBag(more));
         ASSERT_EQ(t.me().getBagItem(2)->getCount(), 50u);
     }},
    {"AnotherItemMovedIn", 1,
     [](ShopTest& t) {
         t.me().removeFromBag(1, 1);
         ASSERT_TRUE(t.me().addToBag(Item(12)));
         ASSERT_EQ(t.me().getBagItem(1)->getItemId(), 12);
     }},
};

// gtest prints a failing parameter through PrintTo, here as the case's name.
void PrintTo(const SellChange& c, std::ostream* out) {
    *out << c.name;
}

class ShopDialogSellList : public ShopTest, public ::testing::WithParamInterface<SellChange> {
public:
    // The sell row of a bag item as the panel writes it.
    static std::string sellRow(const Item& item) {
        // Count, name and grouped sell price, as the sell rows are written.
        return std::to_string(item.getCount()) + " " + item.getName() + " (" +
               groupedNumberText(static_cast<uint64_t>(item.getSellPrice())) + ")";
    }
};

}  // namespace

// What the list and its total show is exactly what "Sell Items" sells: a
// slot whose item changed since the drop leaves both on the next frame.
TEST_P(ShopDialogSellList, dropsAChangedSlotFromTheListAndTheTotalAtOnce) {
    // Slot 0 holds a Fish that stays unchanged. Each case then changes slot 1 or 2. The expected
    // rows and total are built from the bag as it is now, skipping the changed slot. One frame
    // must drop that slot from both the list and the total, and Sell Items then sends only the
    // other two.
    ASSERT_TRUE(me().addToBag(Item(14)));  // Fish, unchanged
    ASSERT_TRUE(me().addToBag(Item(4)));   // Red Potion
    Item arrows(165);
    arrows.setCount(40);
    ASSERT_TRUE(me().addToBag(arrows));
    shop().openShopPanelKind2();
    for (uint8_t slot = 0; slot < 3; ++slot) {
        shop().addSellSlot(slot);
    }
    ASSERT_EQ(shownRows().size(), 3u);

    GetParam().change(*this);
    ASSERT_FALSE(HasFatalFailure());
    shop().update();
    const uint8_t changed = GetParam().slot;
    std::vector<std::string> rows;
    uint64_t total = 0;
    for (const uint8_t slot : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
        if (slot != changed) {
            rows.push_back(sellRow(*me().getBagItem(slot)));
            total += static_cast<uint64_t>(me().getBagItem(slot)->getSellPrice());
        }
    }
    EXPECT_EQ(shownRows(), rows);
    EXPECT_EQ(shop().totalText.getText(), "Total sale:\n" + groupedNumberText(total) + " gold");

    openGate();
    click(shop().actionButton);
    const auto sent = sentOf<AesSellRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bagSlots.size(), 2u);
    EXPECT_EQ(std::count(sent[0].bagSlots.begin(), sent[0].bagSlots.end(), changed), 0);
}

INSTANTIATE_TEST_SUITE_P(ShopDialog, ShopDialogSellList, ::testing::ValuesIn(kSellChanges),
                         caseName<SellChange>);

// The total is the sum of the listed items' sell prices, half their price
// each, with grouped digits; a row clicked away leaves it.
TEST_F(ShopDialogTest, SellTotalAddsTheListedSellPrices) {
    // 1,500 + 32 + 10 + 2 gives 1,544. Clicking row 1 removes the Red Potion, leaving 1,512, and
    // Sell Items sends slots 0, 2 and 3.
    ASSERT_TRUE(me().addToBag(Item(20)));  // Gold Carp: 3,000, sells for 1,500
    ASSERT_TRUE(me().addToBag(Item(4)));   // Red Potion: 65, sells for 32
    Item arrows(165);                      // 200 Arrows: 20, sell for 10
    arrows.setCount(200);
    ASSERT_TRUE(me().addToBag(arrows));
    ASSERT_TRUE(me().addToBag(Item(12)));  // Baguette: 5, sells for 2
    shop().openShopPanelKind2();
    for (uint8_t slot = 0; slot < 4; ++slot) {
        shop().addSellSlot(slot);
    }
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"1 Gold Carp (1,500)", "1 Red Potion (32)",
                                                     "200 Arrow (10)", "1 Baguette (2)"}));
    EXPECT_EQ(shop().totalText.getText(), "Total sale:\n1,544 gold");
    EXPECT_FALSE(shop().totalText.hidden);

    clickRow(1);
    EXPECT_EQ(shop().totalText.getText(), "Total sale:\n1,512 gold");
    openGate();
    click(shop().actionButton);
    const auto sent = sentOf<AesSellRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bagSlots, (std::vector<uint8_t>{0, 2, 3}));
}

// "Sell Items" with nothing left to sell sends nothing and says so; the
// panel returns to the shop list as after a sale.
TEST_F(ShopDialogTest, SellItemsWithNothingLeftSendsNothingAndSaysSo) {
    // The potion is dropped on the list, then removed from the bag. Sell Items finds nothing left,
    // sends nothing, posts "Nothing to sell" and returns to the shop list. From there the action
    // button opens an empty Sell panel with its placeholder. A click there posts the message once
    // more.
    ASSERT_TRUE(me().addToBag(Item(4)));
    shop().openShopPanelKind2();
    shop().addSellSlot(0);
    me().removeFromBag(0, 1);  // drunk before the click, within the frame
    openGate();
    click(shop().actionButton);
    EXPECT_TRUE(sentOf<AesSellRequestMsg>().empty());
    ASSERT_FALSE(screen().systemMessages.empty());
    EXPECT_EQ(screen().systemMessages.back().text, "Nothing to sell");
    EXPECT_EQ(shop().panel, ShopPanel::Shop);

    // The same for a list never filled.
    click(shop().actionButton);
    ASSERT_EQ(shop().panel, ShopPanel::Sell);
    EXPECT_EQ(shownRows(), std::vector<std::string>{"Drag & drop items to sell"});
    const size_t before = screen().systemMessages.size();
    click(shop().actionButton);
    EXPECT_TRUE(sentOf<AesSellRequestMsg>().empty());
    EXPECT_EQ(screen().systemMessages.size(), before + 1);
    EXPECT_EQ(screen().systemMessages.back().text, "Nothing to sell");
}

namespace {

// A purchase that only the bag's room limits: the bag holds 100,000 gold
// (weight 10) and `filled` weightless potions (one slot each), the
// player's strength and level 1 set the weight limit 5 x (STR + 1); the
// entry after typing and the count bought (0: nothing sent).
struct RoomCase {
    const char* name;
    int filled;
    uint16_t strength;
    uint16_t itemId;
    const char* typed;
    const char* entryAfter;
    uint16_t bought;
};

// 49 potions leave no free slot and 48 leave one. With strength 10 one slot takes a single
// baguette. With strength 500 one slot takes 250 arrows of the 300 typed.
const RoomCase kRoomCases[] = {
    {"FullBagBuysNothing", 49, 10, 12, "3", "0", 0},
    {"OneFreeSlotTakesOneBaguette", 48, 10, 12, "3", "1", 1},
    {"OneFreeSlotTakesAWholeStackOfArrows", 48, 500, 165, "300", "250", 250},
    // Gold Carps weigh 3: the 45 left of 55 carry 15 of them.
    {"WeightLeftLimitsTheCount", 0, 10, 20, "20", "15", 15},
};

void PrintTo(const RoomCase& c, std::ostream* out) {
    *out << c.name;
}

class ShopDialogBagRoom : public ShopTest, public ::testing::WithParamInterface<RoomCase> {};

}  // namespace

// carryableCount must already equal the expected entry. One more than that, set straight into the
// entry past the panel's cap, is refused at Buy and keeps panel Amount. Typing is then capped at
// the room, and Buy sends that count.
TEST_P(ShopDialogBagRoom, capsThePurchaseAtWhatTheBagHolds) {
    const RoomCase& c = GetParam();
    giveGold(100000);
    for (int i = 0; i < c.filled; ++i) {
        ASSERT_TRUE(me().addToBag(Item(3)));
    }
    me().strength = c.strength;
    me().level = 1;
    openShopOf({{0, c.itemId}});
    clickRow(0);
    // The expected entry read as a number is the room, for example 15 carps.
    const uint64_t room = std::stoull(c.entryAfter);
    ASSERT_EQ(me().carryableCount(*shop().selectedItem), room);

    // One more than fits is refused even when typed past the panel's cap.
    shop().amountEntry.setText(std::to_string(room + 1));
    click(shop().buyButton);
    EXPECT_TRUE(sentOf<AesPurchaseRequestMsg>().empty());
    EXPECT_EQ(shop().panel, ShopPanel::Amount);

    typeAmount(c.typed);
    EXPECT_EQ(shop().amountEntry.editText, c.entryAfter);
    EXPECT_NE(shop().detailText.getText().find(std::string("Quantity: ") + c.entryAfter),
              std::string::npos)
        << shop().detailText.getText();
    click(shop().buyButton);
    const auto sent = sentOf<AesPurchaseRequestMsg>();
    if (c.bought == 0) {
        EXPECT_TRUE(sent.empty());
    } else {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].itemId, c.itemId);
        EXPECT_EQ(sent[0].count, c.bought);
        EXPECT_EQ(shop().panel, ShopPanel::Shop);
    }
}

INSTANTIATE_TEST_SUITE_P(ShopDialog, ShopDialogBagRoom, ::testing::ValuesIn(kRoomCases),
                         caseName<RoomCase>);
