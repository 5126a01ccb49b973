/*
 * Asks whether a bag item released over another player is given away or offered in a trade.
 * showPrompt reads the item in the bag slot, fills the question and the amount box from it and
 * opens the dialog. A Give or Trade click then reads the amount and passes the receiver's name,
 * the slot and the amount to the game screen, closing the dialog either way. Typed characters and
 * keys reach the amount box only while it is shown.
 */
#include "gameui/give_or_trade_dialog.h"

#include <iostream>
#include <optional>

#include "gameui/dialog_style.h"
#include "gameui/drop_dialog.h"
#include "session/game_screen.h"
#include "world/player.h"

namespace {

constexpr int kBackgroundImage = 295;
constexpr int kTextImage = 319;
constexpr int kButtonImage = 354;

}  // namespace

GiveOrTradeDialog::GiveOrTradeDialog(GameScreen* gameScreen, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      promptText(camera_, window_, kTextImage),
      giveButton(camera_, window_, kButtonImage),
      tradeButton(camera_, window_, kButtonImage),
      amountBox(camera_, window_, kButtonImage) {
    addChild(&promptText);
    addChild(&giveButton);
    addChild(&tradeButton);
    addChild(&amountBox);

    setChildRect(&promptText, 0.1f, 0.4f, 0.9f, 0.9f);
    promptText.setColor(0, 0, 0, 0);
    promptText.text->setColor(1, 0.2, 0.2, 1);
    promptText.setTextSize(0.04);

    setChildRect(&giveButton, 0.1f, 0.05f, 0.24f, 0.25f);
    setChildRect(&tradeButton, 0.76f, 0.05f, 0.9f, 0.25f);
    styleDialogButton(giveButton, "Give");
    styleDialogButton(tradeButton, "Trade");

    layOutAmountBox(*this, amountBox);
}

GiveOrTradeDialog::~GiveOrTradeDialog() = default;

void GiveOrTradeDialog::showPrompt(uint8_t slot, const std::string& receiverName) {
    // An empty slot returns before anything changes, so playerName and bagSlot keep whatever the
    // previous prompt left in them.
    const Item* held = game->player.getBagItem(slot);
    if (held == nullptr) {
        std::cerr << "error opening give/drop dialog\n";
        return;
    }
    playerName = receiverName;
    bagSlot = slot;
    promptText.setText("Do you want to give or trade " + held->getName() + " with " +
                       receiverName + "?");
    // The box starts with the whole stack: for 7 potions it reads "7" and takes focus. For a
    // single item it is hidden, but its text is still set to "1" first.
    const uint64_t count = held->getCount();
    amountBox.setText(std::to_string(count));
    if (count < 2) {
        amountBox.hide();
    } else {
        amountBox.show();
    }
    amountBox.focused = count > 1;
    show();
}

void GiveOrTradeDialog::onChildClicked(LabelGfx* child) {
    if (child != &giveButton && child != &tradeButton) {
        return;
    }
    // When promptAmount yields no amount, no request goes out, yet the dialog still closes below.
    if (const std::optional<uint32_t> amount = promptAmount(amountBox.getEnteredText())) {
        // The narrowing cannot lose bits here, because bagSlot was stored from a uint8_t in
        // showPrompt.
        const auto slot = static_cast<uint8_t>(bagSlot);
        if (child == &giveButton) {
            game->giveItem(playerName, slot, *amount);
        } else {
            game->requestTrade(playerName, slot, *amount);
        }
    }
    hide();
}

void GiveOrTradeDialog::charTyped(char c, KeyState& keys) {
    if (!amountBox.hidden) {
        amountBox.charTyped(c, keys);
    }
}

void GiveOrTradeDialog::keyDown(uint64_t key, KeyState& keys) {
    if (!amountBox.hidden) {
        amountBox.keyDown(key, keys);
    }
}
