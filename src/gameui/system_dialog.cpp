#include "gameui/system_dialog.h"

SystemDialog::SystemDialog(GameScreen* game, GameUiScreen* ui, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
    (void)ui;
}

SystemDialog::~SystemDialog() = default;

void SystemDialog::onChildClicked(LabelGfx* /*child*/) {}


void SystemDialog::setDetailLevel(uint8_t /*level*/) {}

void SystemDialog::setSoundEnabled(bool /*on*/) {}

void SystemDialog::setMusicEnabled(bool /*on*/) {}

void SystemDialog::setWhispersEnabled(bool /*on*/) {}

void SystemDialog::setShoutsEnabled(bool /*on*/) {}

void SystemDialog::setTransparency(bool /*on*/) {}

void SystemDialog::toggleShadows() {}

bool SystemDialog::shadowsActive() const {
    return false;
}

void SystemDialog::refreshSettings() {}

void SystemDialog::advanceClockText(double /*elapsed*/) {}
