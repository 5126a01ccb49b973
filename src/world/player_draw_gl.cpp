/*
 * Prepares a player for drawing by marking the drawing thread, readying the entity, then readying
 * the hair and each equipment model.
 */
#include "world/player.h"
#include "world/player_look.h"

void Player::prepareDraw() {
    markPlayerDrawingThread();
    Entity::prepareDraw();
    hairModel.initialize();
    for (ModelAccess& handle : equipmentModels) {
        handle.initialize();
    }
}
