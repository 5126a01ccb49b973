#include "gameui/bag_dialog.h"

BagDialog::BagDialog(GameScreen* game, GameUiScreen* ui, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
    (void)ui;
}

BagDialog::~BagDialog() = default;

void BagDialog::onChildClicked(LabelGfx* /*child*/) {}


void BagDialog::hide() {
    DialogGfx::hide();
}

void BagDialog::update() {}

void BagDialog::loadBagConfig() {}

void BagDialog::saveBagConfig() {}
