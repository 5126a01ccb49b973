#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class GameScreen;
class GameUiScreen;

class ManuDialog : public DialogGfx {
public:
    ManuDialog(GameScreen* game, Camera* camera, GlWindow* window);
    ~ManuDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void update();
    void open(uint8_t bagSlot);
    void setGemSlot(uint8_t bagSlot);
};
