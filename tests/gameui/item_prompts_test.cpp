// The item prompts: the drop dialog in its item and no-item modes and the
// give-or-trade prompt, on a headless interface in the world; their
// requests read back at the stand-in server.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gameui/item_prompts_fixture.h"
#include "gfx/input_listener.h"
#include "net/msg/equipment_msgs.h"
#include "net/msg/item_msgs.h"
#include "net/msg/party_quest_msgs.h"
#include "net/msg/shop_msgs.h"
#include "platform/window/virtual_keys.h"

namespace {

using Opener = std::function<void(DropDialog&)>;

class DropDialogTest : public ItemPromptsFixture {
public:
    DropDialog& prompt() { return screen().dropDialog; }
    GiveOrTradeDialog& giveOrTrade() { return screen().giveOrTradeDialog; }

    // Skips hit-testing and hands the button straight to the prompt's child-click handler, as a
    // mouse click on it would.
    void click(LabelGfx& button) { prompt().onChildClicked(&button); }

    // Replaces the amount box's text as typed: erased, then the characters.
    void typeAmount(const std::string& amount) {
        KeyState keys;
        // One Back per character already in the box: a stack prompt opened at "20" takes two Backs
        // before the new digits.
        for (size_t n = prompt().amountBox.getEnteredText().size(); n > 0; --n) {
            prompt().keyDown(vk::Back, keys);
        }
        for (const char c : amount) {
            prompt().charTyped(c, keys);
        }
    }

    // Closed with its item and slot forgotten.
    void expectClosed() {
        // 50 is the slot a prompt holds with no item; a repair-all request and a give-or-trade
        // prompt that opened nothing also carry it.
        EXPECT_TRUE(prompt().hidden);
        EXPECT_EQ(prompt().itemCopy, nullptr);
        EXPECT_EQ(prompt().bagSlot, 50u);
    }

    // Nothing reached the server, reliable or not.
    void expectNothingSent() {
        // arrived() holds the requests sent once, while reliable ones are read from resend
        // records, so the send sequence staying at 0 is the check that none of those went out
        // either.
        EXPECT_TRUE(arrived().empty());
        EXPECT_EQ(game->sendSequence.load(), 0u);
    }
};

// --- The amount box's number ---

struct AmountCase {
    const char* name;
    std::string text;
    // nullopt means the text is refused; a number, including 0, means it was read.
    std::optional<uint32_t> amount;
};

// Any non-digit refuses the text, even a leading sign or space, and so does empty text; digits
// past 32 bits come back as 0 rather than refused, so "4294967296" reads as 0 while "4294967295"
// is the largest kept.
const AmountCase kAmountCases[] = {
    {"empty", "", std::nullopt},
    {"letterAfterDigits", "12a", std::nullopt},
    {"sign", "+5", std::nullopt},
    {"blank", " 5", std::nullopt},
    {"zero", "0", 0u},
    {"leadingZeros", "007", 7u},
    {"largest", "4294967295", 4294967295u},
    {"pastThirtyTwoBits", "4294967296", 0u},
    {"farPast", "99999999999999999999999", 0u},
};

// Plain parameter suite with no interface, since promptAmount works on the text alone.
class DropDialogAmount : public ::testing::TestWithParam<AmountCase> {};

TEST_P(DropDialogAmount, readsOnlyDigitsAsAThirtyTwoBitNumber) {
    EXPECT_EQ(promptAmount(GetParam().text), GetParam().amount);
}

INSTANTIATE_TEST_SUITE_P(DropDialog, DropDialogAmount, ::testing::ValuesIn(kAmountCases),
                         caseName<AmountCase>);

// --- The modes ---

using SlotOpener = void (DropDialog::*)(uint8_t);

struct ModeCase {
    const char* name;
    // Member-function pointer, so each row can call a different opener on the same prompt.
    SlotOpener open;
    uint8_t slot;
    std::string caption;
    // From the player, whose prices the texts quote.
    std::function<std::string(const Player&)> text;
    std::string amount;
    bool amountShown;
    bool amountFocused;
    bool repairsShown;
};

std::string sellText(const Player& own, uint8_t slot) {
    // Quotes getSellPrice of the item in the slot, as every sell text shown here does.
    const Item& item = *own.getBagItem(slot);
    return "Do you want to sell " + item.getName() + " for " +
           std::to_string(item.getSellPrice()) + " gold?";
}

// Stacks in the drop, deposit and trade-add modes show a focused box holding the full count (20,
// or 1000 for gold); the sell modes keep it hidden yet still filled; only a worn dagger in the
// sell-or-repair mode shows the repair buttons.
const ModeCase kModeCases[] = {
    {"dropAStack", &DropDialog::showDropPrompt, kPotions, "Drop",
     [](const Player&) { return "Are you sure you want to drop Small Red Potion?"; }, "20", true,
     true, false},
    {"dropOneItem", &DropDialog::showDropPrompt, kRedPotion, "Drop",
     [](const Player&) { return "Are you sure you want to drop Red Potion?"; }, "1", false, false,
     false},
    {"sellOrRepairEquipment", &DropDialog::showSellOrRepairPrompt, kDagger, "Sell",
     [](const Player& own) {
         // The dagger starts at half endurance, so its repair cost is above 0; an EXPECT in the
         // lambda still marks the running test failed.
         const uint64_t cost = own.getBagItem(kDagger)->getRepairCost();
         EXPECT_GT(cost, 0u) << "a worn dagger costs a repair";
         // The repair-all figure is the player's total over the whole bag, not just the dagger.
         return sellText(own, kDagger) + "\nOr repair for " + std::to_string(cost) + " gold?" +
                "\nOr repair all for " + std::to_string(own.getRepairTotal()) + " gold?";
     },
     "1", false, false, true},
    {"sellOrRepairAPotion", &DropDialog::showSellOrRepairPrompt, kPotions, "Sell",
     [](const Player& own) { return sellText(own, kPotions); }, "20", false, false, false},
    {"sellEquipment", &DropDialog::showSellPrompt, kDagger, "Sell",
     [](const Player& own) { return sellText(own, kDagger); }, "1", false, false, false},
    {"depositAStack", &DropDialog::showDepositPrompt, kPotions, "Deposit",
     [](const Player&) { return "How many Small Red Potion do you want to deposit?"; }, "20",
     true, true, false},
    {"addAStackToTheTrade", &DropDialog::showTradeAddPrompt, kGold, "Add",
     [](const Player&) { return "How many Gold do you want to add?"; }, "1000", true, true,
     false},
};

// Joins the bag fixture with the table's parameter.
class DropDialogModes : public DropDialogTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DropDialogModes, showTheirCaptionTextAmountAndButtons) {
    const ModeCase& c = GetParam();
    // Gold sits in its own slot as an item named "Gold", which the trade-add row opens.
    ASSERT_EQ(game->player.getBagItem(kGold)->getName(), "Gold");
    (prompt().*c.open)(c.slot);
    EXPECT_FALSE(prompt().hidden);
    EXPECT_EQ(prompt().confirmButton.getText(), c.caption);
    EXPECT_EQ(prompt().promptText.getText(), c.text(game->player));
    EXPECT_EQ(prompt().amountBox.getEnteredText(), c.amount);
    // The box's own hidden flag and amountBoxShown() must agree.
    EXPECT_EQ(!prompt().amountBox.hidden, c.amountShown);
    EXPECT_EQ(prompt().amountBoxShown(), c.amountShown);
    EXPECT_EQ(prompt().amountBox.focused, c.amountFocused);
    EXPECT_EQ(!prompt().repairButton.hidden, c.repairsShown);
    EXPECT_EQ(!prompt().repairAllButton.hidden, c.repairsShown);
    EXPECT_FALSE(prompt().confirmButton.hidden);
    EXPECT_FALSE(prompt().cancelButton.hidden);
    EXPECT_EQ(prompt().bagSlot, c.slot);
    ASSERT_NE(prompt().itemCopy, nullptr);
    // The held item is a copy equal to the bag item, checked later against the bag at confirm.
    EXPECT_TRUE(prompt().itemCopy->equals(game->player.getBagItem(c.slot)));
    // Opening a prompt never sends anything.
    expectNothingSent();
}

// An item opener on an empty slot drops the open prompt's item, so its
// confirm sends nothing; only the trade-add prompt also closes.
TEST_P(DropDialogModes, openNothingOnAnEmptySlot) {
    const ModeCase& c = GetParam();
    prompt().showNotice("Before", "OK");
    (prompt().*c.open)(kEmptySlot);
    EXPECT_EQ(prompt().itemCopy, nullptr);
    EXPECT_EQ(prompt().hidden, c.open == &DropDialog::showTradeAddPrompt);
    // The notice's text remains, so the opener stops before writing its own text.
    EXPECT_EQ(prompt().promptText.getText(), "Before");
    expectNothingSent();
}

INSTANTIATE_TEST_SUITE_P(DropDialog, DropDialogModes, ::testing::ValuesIn(kModeCases),
                         caseName<ModeCase>);

// --- Confirming ---

TEST_F(DropDialogTest, typingFiveInTheDropPromptAndPressingEnterDropsFive) {
    // Opens at "20"; typing replaces it with "5" and Enter confirms a stack.
    prompt().showDropPrompt(kPotions);
    typeAmount("5");
    EXPECT_EQ(prompt().amountBox.getEnteredText(), "5");
    KeyState keys;
    prompt().keyDown(vk::Return, keys);
    const std::vector<AesDropRequestMsg> drops = sentOf<AesDropRequestMsg>();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].bagSlot, kPotions);
    // The request carries a copy of the item whose count is the typed 5, not the stack's 20.
    EXPECT_EQ(countIn(drops[0].item), 5u);
    expectClosed();
}

TEST_F(DropDialogTest, theAmountBoxTakesAtMostNineCharacters) {
    prompt().showDepositPrompt(kPotions);
    // Eleven characters typed, nine kept; nine digits top out at 999999999, below the 32-bit
    // limit, so a typed amount never reaches the read-as-0 case.
    typeAmount("12345678901");
    EXPECT_EQ(prompt().amountBox.getEnteredText(), "123456789");
}

TEST_F(DropDialogTest, aSingleItemsDropPromptIgnoresKeysAndDropsOneOnConfirm) {
    prompt().showDropPrompt(kRedPotion);
    KeyState keys;
    // The box is hidden for one item, so the '7' is dropped and the box keeps "1".
    prompt().charTyped('7', keys);
    prompt().keyDown(vk::Return, keys);
    EXPECT_FALSE(prompt().hidden) << "Enter does not confirm a single item";
    EXPECT_EQ(prompt().amountBox.getEnteredText(), "1");
    EXPECT_TRUE(sentOf<AesDropRequestMsg>().empty());

    // Only the confirm button confirms a single item; it sends a count of 1.
    click(prompt().confirmButton);
    const std::vector<AesDropRequestMsg> drops = sentOf<AesDropRequestMsg>();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].bagSlot, kRedPotion);
    EXPECT_EQ(countIn(drops[0].item), 1u);
    expectClosed();
}

// Each confirm caption sends its own request with the typed amount.
struct ConfirmCase {
    const char* name;
    Opener open;
    std::string amount;
    // Takes the fixture so each row can pick sentOf for reliable requests or heard for those sent
    // once.
    std::function<void(DropDialogTest&)> expectSent;
};

// Drop, deposit and sell go out as reliable requests; the trade add goes out once. The sell row
// types nothing, so its box keeps the stack's 20 and only the slot list is checked.
const ConfirmCase kConfirmCases[] = {
    {"drop", [](DropDialog& d) { d.showDropPrompt(kPotions); }, "3",
     [](DropDialogTest& t) {
         const auto sent = t.sentOf<AesDropRequestMsg>();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(sent[0].bagSlot, kPotions);
         EXPECT_EQ(DropDialogTest::countIn(sent[0].item), 3u);
     }},
    {"deposit", [](DropDialog& d) { d.showDepositPrompt(kPotions); }, "7",
     [](DropDialogTest& t) {
         const auto sent = t.sentOf<AesWhTransactionMsg>();
         ASSERT_EQ(sent.size(), 1u);
         // The deposit request is expected to carry warehouse index 100.
         EXPECT_EQ(sent[0].warehouseIndex, 100u);
         EXPECT_EQ(sent[0].bagSlot, kPotions);
         EXPECT_EQ(sent[0].amount, 7u);
     }},
    {"tradeAdd", [](DropDialog& d) { d.showTradeAddPrompt(kGold); }, "250",
     [](DropDialogTest& t) {
         const auto sent = t.heard<AesTradeRequestMsg>();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_TRUE(sent[0].addItem);
         EXPECT_FALSE(sent[0].request);
         EXPECT_EQ(sent[0].bagSlot, kGold);
         EXPECT_EQ(DropDialogTest::countIn(sent[0].item), 250u);
     }},
    {"sellSendsTheSlotWhateverTheAmount", [](DropDialog& d) { d.showSellPrompt(kPotions); }, "",
     [](DropDialogTest& t) {
         const auto sent = t.sentOf<AesSellRequestMsg>();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(sent[0].bagSlots, std::vector<uint8_t>{kPotions});
     }},
};

class DropDialogConfirm : public DropDialogTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(DropDialogConfirm, sendsItsRequestAndCloses) {
    const ConfirmCase& c = GetParam();
    c.open(prompt());
    // An empty amount leaves the box as opened.
    if (!c.amount.empty()) {
        typeAmount(c.amount);
    }
    click(prompt().confirmButton);
    c.expectSent(*this);
    expectClosed();
}

TEST_P(DropDialogConfirm, sendsNothingForAnEmptyOrNonNumericAmount) {
    // Each pass reopens the prompt, since the confirm before it closed it.
    for (const std::string amount : {"", "4x"}) {
        GetParam().open(prompt());
        // setText writes even a hidden box, so the sell prompt is tested too; sell sends nothing
        // either, so it also needs a readable number although only the slot goes out.
        prompt().amountBox.setText(amount);
        click(prompt().confirmButton);
        expectClosed();
    }
    expectNothingSent();
}

INSTANTIATE_TEST_SUITE_P(DropDialog, DropDialogConfirm, ::testing::ValuesIn(kConfirmCases),
                         caseName<ConfirmCase>);

// --- The bag item changed under an open prompt ---

struct ChangeCase {
    const char* name;
    Opener open;
    std::function<void(Player&)> change;
    // The button pressed: the confirm button, or Repair.
    bool repair;
};

// Each change alters the bag after opening: a count one up or down, an emptied slot, another kind
// at the same count, or one point of endurance lost. The prompt refuses to act on any of them.
const ChangeCase kChangeCases[] = {
    {"stackGrew", [](DropDialog& d) { d.showDropPrompt(kPotions); },
     [](Player& own) { own.getBagItem(kPotions)->setCount(21); }, false},
    {"stackShrank", [](DropDialog& d) { d.showDepositPrompt(kPotions); },
     [](Player& own) { own.getBagItem(kPotions)->setCount(19); }, false},
    {"itemLeftTheBag", [](DropDialog& d) { d.showSellPrompt(kRedPotion); },
     [](Player& own) { own.bag[kRedPotion].reset(); }, false},
    {"anotherKindInTheSlot", [](DropDialog& d) { d.showTradeAddPrompt(kPotions); },
     [](Player& own) {
         // Same count of 20 as the stack it replaces, so only the kind differs.
         std::unique_ptr<Item> other = createItem(5);
         other->setCount(20);
         own.bag[kPotions] = std::move(other);
     },
     false},
    {"wornBeforeTheRepair", [](DropDialog& d) { d.showSellOrRepairPrompt(kDagger); },
     [](Player& own) { own.getBagItem(kDagger)->reduceEndurance(1); }, true},
};

class DropDialogChangedItem : public DropDialogTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(DropDialogChangedItem, blocksTheConfirmAndClosesThePrompt) {
    const ChangeCase& c = GetParam();
    c.open(prompt());
    ASSERT_FALSE(prompt().hidden);
    c.change(game->player);
    // The worn-dagger row presses Repair, whose cost was quoted from the item before it wore.
    click(c.repair ? prompt().repairButton : prompt().confirmButton);
    expectClosed();
    expectNothingSent();
}

INSTANTIATE_TEST_SUITE_P(DropDialog, DropDialogChangedItem, ::testing::ValuesIn(kChangeCases),
                         caseName<ChangeCase>);

// --- Single items, repairs, cancel ---

TEST_F(DropDialogTest, aSingleItemIsDepositedWithoutAPrompt) {
    // A single item's deposit never opens: it sends an amount of 1 at once.
    prompt().showDepositPrompt(kRedPotion);
    EXPECT_TRUE(prompt().hidden);
    EXPECT_EQ(prompt().itemCopy, nullptr);
    const auto sent = sentOf<AesWhTransactionMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bagSlot, kRedPotion);
    EXPECT_EQ(sent[0].amount, 1u);
}

TEST_F(DropDialogTest, aSingleItemIsAddedToTheTradeWithoutAPrompt) {
    // A stack prompt is open first, to show the single-item add also closes it and clears its box
    // state.
    prompt().showDropPrompt(kPotions);
    prompt().showTradeAddPrompt(kRedPotion);
    EXPECT_TRUE(prompt().hidden);
    EXPECT_EQ(prompt().itemCopy, nullptr);
    EXPECT_TRUE(prompt().amountBox.hidden);
    EXPECT_FALSE(prompt().amountBox.focused);
    // A trade add is sent once, so it is read with heard rather than sentOf.
    const auto sent = heard<AesTradeRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bagSlot, kRedPotion);
    EXPECT_EQ(countIn(sent[0].item), 1u);
}

TEST_F(DropDialogTest, repairAsksForTheOneItemAndCloses) {
    prompt().showSellOrRepairPrompt(kDagger);
    click(prompt().repairButton);
    const auto sent = sentOf<AesRepairRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    // Repairing one item sends all=false with the dagger's slot.
    EXPECT_FALSE(sent[0].all);
    EXPECT_EQ(sent[0].bagSlot, kDagger);
    expectClosed();
}

TEST_F(DropDialogTest, repairAllClosesAndAsksForEverything) {
    prompt().showSellOrRepairPrompt(kDagger);
    click(prompt().repairAllButton);
    expectClosed();
    const auto sent = sentOf<AesRepairRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].all);
    // Repair-all sends the no-item slot 50 with all=true.
    EXPECT_EQ(sent[0].bagSlot, 50u);
}

TEST_F(DropDialogTest, cancelClosesAndSendsNothing) {
    prompt().showDropPrompt(kPotions);
    click(prompt().cancelButton);
    expectClosed();
    expectNothingSent();
}

TEST_F(DropDialogTest, aNewPromptReplacesTheOpenOne) {
    prompt().showDropPrompt(kPotions);
    // Switching to sell-or-repair hides the stack's amount box, and going back to drop hides the
    // repair buttons again, so each opener sets every control.
    prompt().showSellOrRepairPrompt(kDagger);
    EXPECT_EQ(prompt().bagSlot, kDagger);
    EXPECT_EQ(prompt().itemCopy->getName(), "Dagger");
    EXPECT_TRUE(prompt().amountBox.hidden);
    prompt().showDropPrompt(kPotions);
    EXPECT_TRUE(prompt().repairButton.hidden);
    EXPECT_TRUE(prompt().repairAllButton.hidden);
}

// --- No-item modes ---

TEST_F(DropDialogTest, aMessageBoxShowsOkAndCancelAndBothOnlyClose) {
    // Run once with each button; both must only hide the notice.
    for (LabelGfx* button : {static_cast<LabelGfx*>(&prompt().confirmButton),
                             static_cast<LabelGfx*>(&prompt().cancelButton)}) {
        // An item prompt is opened first so the notice is seen to forget it.
        prompt().showSellOrRepairPrompt(kDagger);
        prompt().showNotice("The server restarts soon", "OK");
        EXPECT_FALSE(prompt().hidden);
        EXPECT_EQ(prompt().promptText.getText(), "The server restarts soon");
        EXPECT_EQ(prompt().confirmButton.getText(), "OK");
        EXPECT_FALSE(prompt().confirmButton.hidden);
        EXPECT_FALSE(prompt().cancelButton.hidden);
        EXPECT_TRUE(prompt().repairButton.hidden);
        EXPECT_TRUE(prompt().repairAllButton.hidden);
        EXPECT_FALSE(prompt().amountBoxShown());
        EXPECT_EQ(prompt().itemCopy, nullptr) << "an open item prompt is replaced";
        // Both buttons only hide it; expectNothingSent after the loop covers both passes.
        prompt().onChildClicked(button);
        EXPECT_TRUE(prompt().hidden);
    }
    expectNothingSent();
}

TEST_F(DropDialogTest, joinAcceptsTheLastInvitersParty) {
    prompt().showPartyInvite("Bo");
    // The second invitation replaces the first, so Join answers Cy and not Bo.
    prompt().showPartyInvite("Cy");
    EXPECT_EQ(prompt().promptText.getText(),
              "Cy has invited you to join their party. Do you accept?");
    EXPECT_EQ(prompt().confirmButton.getText(), "Join");
    EXPECT_TRUE(prompt().amountBox.hidden);
    click(prompt().confirmButton);
    EXPECT_TRUE(prompt().hidden);
    const auto sent = sentOf<AesPartyMsg>();
    ASSERT_EQ(sent.size(), 1u);
    // accept=true with invite=false marks a reply rather than a new invitation.
    EXPECT_TRUE(sent[0].accept);
    EXPECT_FALSE(sent[0].invite);
    EXPECT_EQ(sent[0].playerName, "Cy");
}

TEST_F(DropDialogTest, cancelDeclinesAnInvitationSilently) {
    prompt().showPartyInvite("Bo");
    // Cancel sends no decline; the inviter hears nothing.
    click(prompt().cancelButton);
    EXPECT_TRUE(prompt().hidden);
    expectNothingSent();
}

// --- Give or trade ---

// The give-or-trade prompt shares the drop prompt's bag and player.
class GiveOrTradeDialogTest : public DropDialogTest {};

TEST_F(GiveOrTradeDialogTest, giveOrTradeAsksAboutTheItemAndThePlayer) {
    // A stack of 20 shows a focused box holding the full count.
    giveOrTrade().showPrompt(kPotions, "Bo");
    EXPECT_FALSE(giveOrTrade().hidden);
    EXPECT_EQ(giveOrTrade().promptText.getText(),
              "Do you want to give or trade Small Red Potion with Bo?");
    EXPECT_EQ(giveOrTrade().amountBox.getEnteredText(), "20");
    EXPECT_TRUE(giveOrTrade().amountBoxShown());
    EXPECT_TRUE(giveOrTrade().amountBox.focused);

    // Reopening on one item hides the box and takes focus from it.
    giveOrTrade().showPrompt(kRedPotion, "Cy");
    EXPECT_EQ(giveOrTrade().amountBox.getEnteredText(), "1");
    EXPECT_FALSE(giveOrTrade().amountBoxShown());
    EXPECT_FALSE(giveOrTrade().amountBox.focused);
    KeyState keys;
    giveOrTrade().charTyped('4', keys);
    EXPECT_EQ(giveOrTrade().amountBox.getEnteredText(), "1") << "a hidden box takes nothing";
}

TEST_F(GiveOrTradeDialogTest, giveSendsTheTypedAmountToThePlayer) {
    giveOrTrade().showPrompt(kPotions, "Bo");
    KeyState keys;
    // Two Backs clear "20" before the '4' is typed.
    giveOrTrade().keyDown(vk::Back, keys);
    giveOrTrade().keyDown(vk::Back, keys);
    giveOrTrade().charTyped('4', keys);
    giveOrTrade().onChildClicked(&giveOrTrade().giveButton);
    EXPECT_TRUE(giveOrTrade().hidden);
    // Gifts are sent once, so they are read with heard.
    const auto sent = heard<AesGiveMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].recipientName, "Bo");
    EXPECT_EQ(sent[0].bagSlot, kPotions);
    // The item copy carries the typed count of 4, not the stack's 20.
    EXPECT_EQ(countIn(sent[0].item), 4u);
}

TEST_F(GiveOrTradeDialogTest, tradeOpensATradeWithTheItem) {
    giveOrTrade().showPrompt(kRedPotion, "Bo");
    giveOrTrade().onChildClicked(&giveOrTrade().tradeButton);
    EXPECT_TRUE(giveOrTrade().hidden);
    const auto sent = heard<AesTradeRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    // request=true asks to open a trade with Bo, carrying the one item.
    EXPECT_TRUE(sent[0].request);
    EXPECT_EQ(sent[0].partnerName, "Bo");
    EXPECT_EQ(sent[0].bagSlot, kRedPotion);
    EXPECT_EQ(countIn(sent[0].item), 1u);
}

TEST_F(GiveOrTradeDialogTest, giveOrTradeWithANonNumericAmountOnlyCloses) {
    // Run once with each button; an empty amount makes either one only hide the prompt.
    for (LabelGfx* button : {static_cast<LabelGfx*>(&giveOrTrade().giveButton),
                             static_cast<LabelGfx*>(&giveOrTrade().tradeButton)}) {
        giveOrTrade().showPrompt(kPotions, "Bo");
        giveOrTrade().amountBox.setText("");
        giveOrTrade().onChildClicked(button);
        EXPECT_TRUE(giveOrTrade().hidden);
    }
    expectNothingSent();
}

TEST_F(GiveOrTradeDialogTest, giveOrTradeOnAnEmptySlotPrintsAndOpensNothing) {
    // Hidden beforehand, so the hidden check shows the empty slot opened nothing.
    giveOrTrade().hide();
    testing::internal::CaptureStderr();
    giveOrTrade().showPrompt(kEmptySlot, "Bo");
    const std::string err = testing::internal::GetCapturedStderr();
    // errorLines turns the captured stderr into its error lines; exactly this one is expected.
    EXPECT_EQ(errorLines(err), std::vector<std::string>{"error opening give/drop dialog"});
    EXPECT_TRUE(giveOrTrade().hidden);
    // Slot and player name stay at their no-item values.
    EXPECT_EQ(giveOrTrade().bagSlot, 50u);
    EXPECT_TRUE(giveOrTrade().playerName.empty());
}

}  // namespace
