#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class GameScreen;
class GameUiScreen;

class BagDialog : public DialogGfx {
public:
    BagDialog(GameScreen* game, GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~BagDialog() override;
    void onChildClicked(LabelGfx* child) override;

    // Plays the bag's closing sound.
    void hide() override;
    void update();
    void loadBagConfig();
    void saveBagConfig();
    // An item waits for a point or bag-slot target.
    [[nodiscard]] bool isHoldingItem() const { return pointTargetSlot < 50 || itemTargetSlot < 50; }
    void releaseHeldItem() {
        pointTargetSlot = 50;
        itemTargetSlot = 50;
    }

    // The bag slot whose item waits for a point, and the one whose item
    // waits for a bag item as target; 50 for none.
    uint8_t pointTargetSlot = 50;
    uint8_t itemTargetSlot = 50;
};
