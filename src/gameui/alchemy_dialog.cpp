#include "gameui/alchemy_dialog.h"

AlchemyDialog::AlchemyDialog(GameScreen* game, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
}

AlchemyDialog::~AlchemyDialog() = default;

void AlchemyDialog::onChildClicked(LabelGfx* /*child*/) {}


void AlchemyDialog::update() {}

void AlchemyDialog::open(uint8_t /*bagSlot*/) {}
