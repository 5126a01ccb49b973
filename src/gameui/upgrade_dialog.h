#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class GameScreen;
class GameUiScreen;

class UpgradeDialog : public DialogGfx {
public:
    UpgradeDialog(GameScreen* game, Camera* camera, GlWindow* window);
    ~UpgradeDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void update();
    // No item chosen, working sound stopped, hidden.
    void reset();
    void setRiskLevels(uint8_t armourRisk, uint8_t weaponRisk);
    void open(uint8_t bagSlot);
    void setUpgradeItem(uint8_t bagSlot);
};
