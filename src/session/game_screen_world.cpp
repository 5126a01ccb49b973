#include "session/game_screen.h"

void GameScreen::handover(const AesHandoverMsg& /*msg*/, const std::string& /*name*/) {}

void GameScreen::applyGameInit(const AesGameInitMsg& /*msg*/) {}

void GameScreen::onEnter() {
    Screen::onEnter();
}

void GameScreen::onLeave() {
    Screen::onLeave();
}
