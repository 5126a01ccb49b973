#include "gameui/skills_dialog.h"

SkillsDialog::SkillsDialog(GameScreen* game, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
}

SkillsDialog::~SkillsDialog() = default;

void SkillsDialog::onChildClicked(LabelGfx* /*child*/) {}


void SkillsDialog::update() {}

void SkillsDialog::refresh() {}

void SkillsDialog::refreshSkillDown() {}

void SkillsDialog::setScrollPosition(double /*position*/) {}
