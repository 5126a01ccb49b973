#pragma once

#include <cstdint>
#include <string>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/text_block_gfx.h"
#include "ui/text_entry_box_gfx.h"

class GameScreen;

// The prompt for a bag item released over another player: give it or open
// a trade with it. It keeps no item copy; the game screen's requests check
// that the slot still holds the amount. No cancel button: a right click
// closes it.
class GiveOrTradeDialog : public DialogGfx {
public:
    GiveOrTradeDialog(GameScreen* gameScreen, Camera* camera, GlWindow* window);
    ~GiveOrTradeDialog() override;
    void onChildClicked(LabelGfx* child) override;

    // An empty slot prints "error opening give/drop dialog" and opens nothing.
    void showPrompt(uint8_t slot, const std::string& receiverName);
    // The amount box is up and takes typed characters and keys.
    [[nodiscard]] bool amountBoxShown() const { return !hidden && !amountBox.hidden; }
    // While the amount box is shown, to the box; Enter has no meaning here.
    void charTyped(char c, KeyState& keys) override;
    void keyDown(uint64_t key, KeyState& keys) override;

    GameScreen* game;
    TextBlockGfx promptText;
    ButtonGfx giveButton;
    ButtonGfx tradeButton;
    TextEntryBoxGfx amountBox;
    std::string playerName;
    // 0..49; 50 = none.
    uint64_t bagSlot = 50;
};
