#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class GameScreen;
class GameUiScreen;

class DeathDialog : public DialogGfx {
public:
    DeathDialog(GameScreen* game, Camera* camera, GlWindow* window);
    ~DeathDialog() override;
    void onChildClicked(LabelGfx* child) override;

    using DialogGfx::show;
    // Shows the dialog with its died or revived texts.
    void show(bool revived);
};
