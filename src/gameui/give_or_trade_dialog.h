#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class GameScreen;
class GameUiScreen;

class GiveOrTradeDialog : public DialogGfx {
public:
    GiveOrTradeDialog(GameScreen* game, Camera* camera, GlWindow* window);
    ~GiveOrTradeDialog() override;
    void onChildClicked(LabelGfx* child) override;

    // The amount box is up and takes typed characters and keys.
    [[nodiscard]] bool amountBoxShown() const;
    void charTyped(char c, KeyState& keys) override;
    void keyDown(uint64_t key, KeyState& keys) override;
};
