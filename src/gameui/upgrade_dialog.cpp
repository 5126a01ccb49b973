#include "gameui/upgrade_dialog.h"

UpgradeDialog::UpgradeDialog(GameScreen* game, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
}

UpgradeDialog::~UpgradeDialog() = default;

void UpgradeDialog::onChildClicked(LabelGfx* /*child*/) {}


void UpgradeDialog::update() {}

void UpgradeDialog::reset() {}

void UpgradeDialog::setRiskLevels(uint8_t /*armourRisk*/, uint8_t /*weaponRisk*/) {}

void UpgradeDialog::open(uint8_t /*bagSlot*/) {}

void UpgradeDialog::setUpgradeItem(uint8_t /*bagSlot*/) {}
