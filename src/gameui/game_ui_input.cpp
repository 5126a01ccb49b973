#include "gameui/game_ui_screen.h"

bool GameUiScreen::mouseDown(MouseState& mouse) {
    return Screen::mouseDown(mouse);
}

bool GameUiScreen::mouseUp(MouseState& mouse) {
    return Screen::mouseUp(mouse);
}

bool GameUiScreen::mouseWheel(MouseState& mouse, int notches) {
    return Screen::mouseWheel(mouse, notches);
}

bool GameUiScreen::mouseMove(MouseState& mouse) {
    return Screen::mouseMove(mouse);
}

bool GameUiScreen::doubleClick(MouseState& mouse) {
    return Screen::doubleClick(mouse);
}

bool GameUiScreen::charTyped(char /*c*/, KeyState& /*keys*/) {
    return false;
}

void GameUiScreen::startLogoutCountdown(double /*seconds*/) {}
void GameUiScreen::cancelLogoutCountdown() {
    logoutDeadline = 0.0;
}
void GameUiScreen::showShutdownNotice(const std::string& /*text*/) {}
void GameUiScreen::showMessageBox(const std::string& /*text*/) {}
void GameUiScreen::setMapName(const std::string& name) {
    mapName = name;
}
void GameUiScreen::setCursorItem(const BinaryData* /*item*/) {}
