// The own player's pending action: each frame at most one request (a step,
// a turn, an attack, a charge, a cast, a pick-up or a pretence), paced by
// the player's own action times; battle-mode toggles; the walking helpers.
#include "session/game_screen.h"

void GameScreen::executeAction() {}

void GameScreen::castSpell(int32_t /*spellId*/) {}

void GameScreen::toggleBattleMode() {}

void GameScreen::requestPretend() {}

void GameScreen::toggleSafeMode() {}

bool GameScreen::isTileFree(const Vec3d& /*point*/) const {
    return true;
}

bool GameScreen::isOpenTile(const Vec3d& /*point*/) const {
    return true;
}

Vec3d GameScreen::nextStepPoint() const {
    return player.position;
}

Vec3d GameScreen::dashPoint(const Vec3d& /*target*/) const {
    return player.position;
}
