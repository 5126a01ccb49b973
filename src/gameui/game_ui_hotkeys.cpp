#include "gameui/game_ui_screen.h"

bool GameUiScreen::keyDown(uint64_t /*key*/, KeyState& /*keys*/) {
    return false;
}

void GameUiScreen::loadHotkeys() {}
void GameUiScreen::saveHotkeys() {}
void GameUiScreen::resetHotkeys() {}

std::string GameUiScreen::keyName(uint64_t /*code*/) {
    return {};
}

void GameUiScreen::drinkPotion(Hotkey /*colour*/) {}
void GameUiScreen::runHotkey(Hotkey /*binding*/) {}
