#include "gameui/manu_dialog.h"

ManuDialog::ManuDialog(GameScreen* game, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
}

ManuDialog::~ManuDialog() = default;

void ManuDialog::onChildClicked(LabelGfx* /*child*/) {}


void ManuDialog::update() {}

void ManuDialog::open(uint8_t /*bagSlot*/) {}

void ManuDialog::setGemSlot(uint8_t /*bagSlot*/) {}
