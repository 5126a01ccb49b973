#include "gameui/spells_dialog.h"

SpellsDialog::SpellsDialog(GameScreen* game, GameUiScreen* ui, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
    (void)ui;
}

SpellsDialog::~SpellsDialog() = default;

void SpellsDialog::onChildClicked(LabelGfx* /*child*/) {}


void SpellsDialog::show() {
    DialogGfx::show();
}

void SpellsDialog::setCircle(int /*circle*/) {}

void SpellsDialog::resetCircle() {}

void SpellsDialog::update(float /*manaSaving*/) {}

bool SpellsDialog::isDraggingSpell() const {
    return false;
}

LabelGfx* SpellsDialog::dragIcon() {
    return nullptr;
}
