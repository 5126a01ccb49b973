#include "gameui/character_dialog.h"

CharacterDialog::CharacterDialog(GameScreen* game, GameUiScreen* ui, BagDialog* bag, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
    (void)ui;
    (void)bag;
}

CharacterDialog::~CharacterDialog() = default;

void CharacterDialog::onChildClicked(LabelGfx* /*child*/) {}


void CharacterDialog::update() {}

void CharacterDialog::dropDraggedItem() {}

void CharacterDialog::setDestructionCapeBonus(double /*factor*/, double /*bonus*/) {}

void CharacterDialog::setChampionCapeBonus(double /*factor*/, double /*addend*/) {}
