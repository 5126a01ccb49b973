#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/text_block_gfx.h"
#include "ui/text_entry_box_gfx.h"
#include "world/item.h"

class GameScreen;

// The amount typed in an item prompt's box: none unless the text is all
// digits; a number beyond 32 bits reads as 0 (which every request refuses).
[[nodiscard]] std::optional<uint32_t> promptAmount(const std::string& text);

// Lays out an item prompt's amount box in its dialog, under the prompt's
// text: red digits from the left, as many as promptAmount reads.
void layOutAmountBox(DialogGfx& dialog, TextEntryBoxGfx& amountBox);

// The confirmation prompt of single-player item actions, whose mode is its
// confirm button's caption; without an item it is the interface's message
// box, shutdown notice and party invitation.
//
// An item prompt works on a copy of the bag item taken when it opened and
// sends only while the bag slot still holds an equal item, so a stack that
// grew, shrank or was swapped in the meantime is never acted on.
class DropDialog : public DialogGfx {
public:
    DropDialog(GameScreen* gameScreen, Camera* camera, GlWindow* window);
    ~DropDialog() override;
    void onChildClicked(LabelGfx* child) override;
    // With an item copy of a count above 1 and the amount box shown: Enter
    // confirms, other keys edit the amount.
    void keyDown(uint64_t key, KeyState& keys) override;
    // With an item copy of a count above 1: the character goes to the amount box.
    void charTyped(char c, KeyState& keys) override;

    // Item modes: each replaces an open prompt; an empty slot opens nothing.
    void showDropPrompt(uint8_t slot);
    // A shopkeeper that also repairs: Repair and Repair All for equipment.
    void showSellOrRepairPrompt(uint8_t slot);
    void showSellPrompt(uint8_t slot);
    // A single item is deposited at once, without a prompt.
    void showDepositPrompt(uint8_t slot);
    // A single item is added at once, without a prompt; an empty slot
    // closes the prompt.
    void showTradeAddPrompt(uint8_t slot);

    // No-item modes: the text, the confirm caption ("OK" only closes), the
    // confirm and Cancel buttons; Repair, Repair All and the amount box
    // hidden; shown.
    void showNotice(const std::string& prompt, const std::string& confirmCaption);
    // The invitation of that player; "Join" accepts it.
    void showPartyInvite(const std::string& inviter);
    [[nodiscard]] bool amountBoxShown() const { return !hidden && !amountBox.hidden; }

    GameScreen* game;
    TextBlockGfx promptText;
    ButtonGfx confirmButton;
    ButtonGfx repairButton;
    ButtonGfx repairAllButton;
    ButtonGfx cancelButton;
    TextEntryBoxGfx amountBox;
    // 0..49; 50 = none.
    uint64_t bagSlot = 50;
    // Null in the no-item modes.
    std::unique_ptr<Item> itemCopy;
    std::string inviterName;

private:
    // Takes a copy of the slot's item; false, with nothing changed but the
    // old copy gone, for an empty slot.
    bool takeCopy(uint8_t slot);
    // Caption, text, repair buttons, and the amount box holding the count.
    void openItemPrompt(const std::string& caption, const std::string& prompt, bool repairs,
                        bool amountShown, bool amountFocused);
    // The sell prompt's text, with the repair offers for equipment.
    [[nodiscard]] std::string sellText(bool offerRepairs) const;
    // The slot still holds an item equal to the copy.
    [[nodiscard]] bool copyStillInBag() const;
    void confirm();
    // Forgets the item and the slot and hides.
    void close();
};
