#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class GameScreen;
class GameUiScreen;

class AlchemyDialog : public DialogGfx {
public:
    AlchemyDialog(GameScreen* game, Camera* camera, GlWindow* window);
    ~AlchemyDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void update();
    void open(uint8_t bagSlot);
};
