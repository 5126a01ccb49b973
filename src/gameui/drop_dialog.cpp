/*
 * Runs one prompt dialog for bag item actions (drop, sell, repair, deposit, add to trade) and for
 * item-free notices and party invites. Each item mode copies the slot's item, sets the confirm
 * caption, the text, the repair buttons and the amount box, then shows the dialog. On confirm the
 * caption picks the request to send, once the slot still holds an equal item and the amount box
 * reads as a number. Keys and typed characters reach the amount box only while the copy's count is
 * above 1.
 */
#include "gameui/drop_dialog.h"

#include <limits>

#include "core/utilities.h"
#include "gameui/dialog_style.h"
#include "gfx/input_listener.h"
#include "platform/window/virtual_keys.h"
#include "session/game_screen.h"
#include "world/player.h"

namespace {

constexpr int kBackgroundImage = 295;
constexpr int kTextImage = 319;
constexpr int kButtonImage = 354;
// The box holds a 32-bit amount's digits, short of overflowing it.
constexpr uint64_t kAmountDigits = 9;

}  // namespace

// Adds one digit at a time in 64 bits and stops at the first step past 4294967295: "4294967295"
// reads as itself, "4294967296" as 0.
std::optional<uint32_t> promptAmount(const std::string& text) {
    if (!isAllDigits(text)) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > std::numeric_limits<uint32_t>::max()) {
            return 0;
        }
    }
    return static_cast<uint32_t>(value);
}

void layOutAmountBox(DialogGfx& dialog, TextEntryBoxGfx& amountBox) {
    dialog.setChildRect(&amountBox, 0.1f, 0.26f, 0.9f, 0.39f);
    amountBox.setColor(0, 0, 0, 0);
    amountBox.text->setColor(0.8, 0.1, 0.1, 1);
    amountBox.setHAlign(0);
    amountBox.setVAlign(1);
    // Nine digits reach at most 999999999, below the 32-bit limit of 4294967295.
    amountBox.maxLength = kAmountDigits;
}

DropDialog::DropDialog(GameScreen* gameScreen, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      promptText(camera_, window_, kTextImage),
      confirmButton(camera_, window_, kButtonImage),
      repairButton(camera_, window_, kButtonImage),
      repairAllButton(camera_, window_, kButtonImage),
      cancelButton(camera_, window_, kButtonImage),
      amountBox(camera_, window_, kButtonImage) {
    addChild(&promptText);
    addChild(&confirmButton);
    addChild(&repairButton);
    addChild(&repairAllButton);
    addChild(&cancelButton);
    addChild(&amountBox);

    setChildRect(&promptText, 0.1f, 0.4f, 0.9f, 0.9f);
    promptText.setColor(0, 0, 0, 0);
    promptText.text->setColor(0.2, 0, 0, 1);
    promptText.setTextSize(0.025);
    promptText.setHAlign(1);
    promptText.setVAlign(0);

    setChildRect(&confirmButton, 0.6f, 0.05f, 0.74f, 0.15f);
    styleDialogButton(confirmButton, "Drop");
    setChildRect(&repairButton, 0.31f, 0.05f, 0.45f, 0.15f);
    styleDialogButton(repairButton, "Repair");
    setChildRect(&repairAllButton, 0.16f, 0.05f, 0.3f, 0.15f);
    styleDialogButton(repairAllButton, "Repair All");
    setChildRect(&cancelButton, 0.76f, 0.05f, 0.9f, 0.15f);
    styleDialogButton(cancelButton, "Cancel");

    layOutAmountBox(*this, amountBox);
}

DropDialog::~DropDialog() = default;

bool DropDialog::takeCopy(uint8_t slot) {
    // The old copy goes first, so an empty slot leaves no item from an earlier prompt behind. In
    // that case bagSlot keeps its old value.
    itemCopy.reset();
    const Item* held = game->player.getBagItem(slot);
    if (held == nullptr) {
        return false;
    }
    itemCopy = held->clone();
    bagSlot = slot;
    return true;
}

void DropDialog::openItemPrompt(const std::string& caption, const std::string& prompt,
                                bool repairs, bool amountShown, bool amountFocused) {
    confirmButton.setText(caption);
    promptText.setText(prompt);
    if (repairs) {
        repairButton.show();
        repairAllButton.show();
    } else {
        repairButton.hide();
        repairAllButton.hide();
    }
    confirmButton.show();
    cancelButton.show();
    // The box starts at the whole stack's count, e.g. "20" for a stack of 20, so confirming
    // without typing acts on all of it. A hidden box still carries this text for confirm.
    amountBox.setText(std::to_string(itemCopy->getCount()));
    if (amountShown) {
        amountBox.show();
    } else {
        amountBox.hide();
    }
    amountBox.focused = amountFocused;
    show();
}

std::string DropDialog::sellText(bool offerRepairs) const {
    std::string prompt = "Do you want to sell " + itemCopy->getName() + " for " +
                         std::to_string(itemCopy->getSellPrice()) + " gold?";
    if (offerRepairs) {
        prompt += "\nOr repair for " + std::to_string(itemCopy->getRepairCost()) + " gold?";
        prompt += "\nOr repair all for " + std::to_string(game->player.getRepairTotal()) +
                  " gold?";
    }
    return prompt;
}

void DropDialog::showDropPrompt(uint8_t slot) {
    if (!takeCopy(slot)) {
        return;
    }
    // Only a stack shows and focuses the box; a single item is dropped with the preset amount 1.
    const bool stack = itemCopy->getCount() > 1;
    openItemPrompt("Drop", "Are you sure you want to drop " + itemCopy->getName() + "?", false,
                   stack, stack);
}

void DropDialog::showSellOrRepairPrompt(uint8_t slot) {
    if (!takeCopy(slot)) {
        return;
    }
    // Equipment gets both the repair buttons and the repair costs in the text; other items are
    // offered only for sale.
    const bool equipment = itemCopy->isEquippable();
    openItemPrompt("Sell", sellText(equipment), equipment, false, false);
}

void DropDialog::showSellPrompt(uint8_t slot) {
    if (!takeCopy(slot)) {
        return;
    }
    openItemPrompt("Sell", sellText(false), false, false, false);
}

void DropDialog::showDepositPrompt(uint8_t slot) {
    if (!takeCopy(slot)) {
        return;
    }
    if (itemCopy->getCount() < 2) {
        game->depositItem(slot, 1);
        itemCopy.reset();
        hide();
        return;
    }
    openItemPrompt("Deposit", "How many " + itemCopy->getName() + " do you want to deposit?",
                   false, true, true);
}

void DropDialog::showTradeAddPrompt(uint8_t slot) {
    if (!takeCopy(slot)) {
        // Unlike the other item modes, an empty slot here also hides the dialog.
        hide();
        return;
    }
    if (itemCopy->getCount() == 1) {
        game->addTradeItem(slot, 1);
        itemCopy.reset();
        // The box is hidden and unfocused here because openItemPrompt, which sets both, is never
        // reached.
        amountBox.hide();
        amountBox.focused = false;
        hide();
        return;
    }
    openItemPrompt("Add", "How many " + itemCopy->getName() + " do you want to add?", false,
                   true, true);
}

void DropDialog::showNotice(const std::string& prompt, const std::string& confirmCaption) {
    // Dropping the copy makes confirm take its no-item branch, and the key handlers ignore input.
    itemCopy.reset();
    promptText.setText(prompt);
    confirmButton.setText(confirmCaption);
    confirmButton.show();
    cancelButton.show();
    repairButton.hide();
    repairAllButton.hide();
    amountBox.hide();
    show();
}

void DropDialog::showPartyInvite(const std::string& inviter) {
    inviterName = inviter;
    showNotice(inviter + " has invited you to join their party. " + "Do you accept?", "Join");
}

bool DropDialog::copyStillInBag() const {
    // The current slot may be empty, in which case equals receives a null pointer.
    return itemCopy != nullptr && itemCopy->equals(game->player.getBagItem(bagSlot));
}

void DropDialog::close() {
    itemCopy.reset();
    bagSlot = 50;
    hide();
}

void DropDialog::confirm() {
    // The caption is the mode. With no item, OK hides, Join accepts the stored inviter, and any
    // other caption leaves the dialog open.
    const std::string caption = confirmButton.getText();
    if (itemCopy == nullptr) {
        if (caption == "OK") {
            hide();
        } else if (caption == "Join") {
            game->acceptPartyInvite(inviterName);
            hide();
        }
        return;
    }
    // Sell prompts keep the box hidden, but it still holds the count, so the parse succeeds there
    // too; Sell then ignores the amount.
    const std::optional<uint32_t> amount = promptAmount(amountBox.getEnteredText());
    // If the slot changed or the text is not all digits, nothing is sent, yet the dialog still
    // closes.
    if (copyStillInBag() && amount) {
        const auto slot = static_cast<uint8_t>(bagSlot);
        if (caption == "Drop") {
            game->dropItem(slot, *amount);
        } else if (caption == "Add") {
            game->addTradeItem(slot, *amount);
        } else if (caption == "Sell") {
            game->sellItem(slot);
        } else if (caption == "Deposit") {
            game->depositItem(slot, *amount);
        }
    }
    close();
}

void DropDialog::onChildClicked(LabelGfx* child) {
    if (child == &confirmButton) {
        confirm();
    } else if (child == &repairButton) {
        // Without an item the click is ignored and the dialog stays open.
        if (itemCopy == nullptr) {
            return;
        }
        if (copyStillInBag()) {
            game->repairItem(static_cast<uint8_t>(bagSlot));
        }
        close();
    } else if (child == &repairAllButton) {
        // Repair All needs no item, so it closes first and sends whatever the copy is.
        close();
        game->repairAll();
    } else if (child == &cancelButton) {
        close();
    }
}

void DropDialog::keyDown(uint64_t key, KeyState& keys) {
    if (itemCopy == nullptr || itemCopy->getCount() <= 1 || amountBox.hidden) {
        return;
    }
    if (key == vk::Return) {
        // Enter goes through the same path as a click on the confirm button.
        onChildClicked(&confirmButton);
    } else {
        amountBox.keyDown(key, keys);
    }
}

void DropDialog::charTyped(char c, KeyState& keys) {
    if (itemCopy == nullptr || itemCopy->getCount() <= 1) {
        return;
    }
    amountBox.charTyped(c, keys);
}
