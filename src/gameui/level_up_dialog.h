#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class GameScreen;
class GameUiScreen;

class LevelUpDialog : public DialogGfx {
public:
    LevelUpDialog(GameScreen* game, Camera* camera, GlWindow* window);
    ~LevelUpDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void show() override;
};
