#include "gameui/chat_dialog.h"

ChatDialog::ChatDialog(GameScreen* game, GameUiScreen* ui, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, 132) {
    (void)game;
    (void)ui;
}

ChatDialog::~ChatDialog() = default;

void ChatDialog::onChildClicked(LabelGfx* /*child*/) {}


void ChatDialog::show() {
    DialogGfx::show();
}

void ChatDialog::addHistoryLine(const std::string& /*line*/) {}

void ChatDialog::clearHistory() {}

void ChatDialog::refresh() {}
