#include "gameui/game_ui_screen.h"

void GameUiScreen::loadUiConfig() {}
void GameUiScreen::saveUiConfig() {}
void GameUiScreen::loadMuteList() {}
void GameUiScreen::saveMuteList() {}

std::optional<std::string> GameUiScreen::characterFilePath(const std::string& /*suffix*/) const {
    return std::nullopt;
}

void GameUiScreen::refreshSpellShortcutIcons() {}
