#include "gameui/game_ui_screen.h"

void GameUiScreen::update() {
    Screen::update();
}

void GameUiScreen::draw() {
    Screen::draw();
}

void GameUiScreen::drawOverlay() {}

void GameUiScreen::updateHud(double /*t*/) {}
void GameUiScreen::updateLogoutCountdown(double /*t*/) {}
void GameUiScreen::updateChatEntryLine(double /*t*/) {}
void GameUiScreen::updateFpsAndPing() {}
void GameUiScreen::updateInterfaceClock() {}
void GameUiScreen::updateFishingBar() {}
void GameUiScreen::updateLevelUpButton(double /*t*/) {}

void GameUiScreen::syncClock(double /*serverSeconds*/) {}
