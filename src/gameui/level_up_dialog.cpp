#include "gameui/level_up_dialog.h"

LevelUpDialog::LevelUpDialog(GameScreen* game, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
}

LevelUpDialog::~LevelUpDialog() = default;

void LevelUpDialog::onChildClicked(LabelGfx* /*child*/) {}


void LevelUpDialog::show() {
    DialogGfx::show();
}
