#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/text_block_gfx.h"
#include "ui/text_entry_box_gfx.h"
#include "world/item.h"

class GameScreen;

// The confirmation prompt of single-player item actions, whose mode is its
// confirm button's caption; without an item it is the interface's message
// box, shutdown notice and party invitation.
class DropDialog : public DialogGfx {
public:
    DropDialog(GameScreen* gameScreen, Camera* camera, GlWindow* window);
    ~DropDialog() override;
    void onChildClicked(LabelGfx* child) override;
    // With an item copy of a count above 1 and the amount box shown.
    void keyDown(uint64_t key, KeyState& keys) override;
    void charTyped(char c, KeyState& keys) override;

    // No-item modes: the text, the confirm caption ("OK" or "Join"), the
    // confirm and Cancel buttons; Repair, Repair All and the amount box
    // hidden; shown.
    void showNotice(const std::string& prompt, const std::string& confirmCaption);
    [[nodiscard]] bool amountBoxShown() const { return !hidden && !amountBox.hidden; }

    GameScreen* game;
    TextBlockGfx promptText;
    ButtonGfx confirmButton;
    ButtonGfx repairButton;
    ButtonGfx repairAllButton;
    ButtonGfx cancelButton;
    TextEntryBoxGfx amountBox;
    uint64_t bagSlot = 50;
    std::unique_ptr<Item> itemCopy;
    std::string inviterName;
};
