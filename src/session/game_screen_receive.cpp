#include "session/game_screen.h"

void GameScreen::receiveThread() {
    receiveThreadRunning = false;
}
