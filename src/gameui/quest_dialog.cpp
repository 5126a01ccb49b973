#include "gameui/quest_dialog.h"

QuestDialog::QuestDialog(GameScreen* game, GameUiScreen* ui, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
    (void)ui;
}

QuestDialog::~QuestDialog() = default;

void QuestDialog::onChildClicked(LabelGfx* /*child*/) {}


void QuestDialog::update() {}

void QuestDialog::openQuestGiver() {}
