#include "gameui/game_ui_screen.h"

void GameUiScreen::handleChatLine(std::string /*line*/) {}
void GameUiScreen::insertChatChar(char /*c*/) {}
void GameUiScreen::chatBackspace() {}
void GameUiScreen::chatDelete() {}

void GameUiScreen::clearChatEntry() {
    chatEntryText.clear();
    chatEntryCursor = 0;
    chatEntryLabel.setText("");
}

void GameUiScreen::openChatEntry() {}
