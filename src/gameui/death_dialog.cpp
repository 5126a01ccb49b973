#include "gameui/death_dialog.h"

DeathDialog::DeathDialog(GameScreen* game, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
}

DeathDialog::~DeathDialog() = default;

void DeathDialog::onChildClicked(LabelGfx* /*child*/) {}


void DeathDialog::show(bool /*revived*/) {}
