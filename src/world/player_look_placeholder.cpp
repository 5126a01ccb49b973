/*
 * Defines these Player methods either as forwards to the Entity method of the same name or as
 * empty bodies, so SP spending, attacks, death, drawing and model refresh act as for a plain
 * Entity, while sounds, light time and recompute do nothing.
 */
#include "world/player.h"

uint32_t Player::spendSp(uint32_t n) { return Entity::spendSp(n); }
void Player::setLightTime(double) {}
void Player::playAttack(float seconds, const Vec3d& target) { Entity::playAttack(seconds, target); }
void Player::die(int32_t damage) { Entity::die(damage); }
void Player::prepareDraw() { Entity::prepareDraw(); }
void Player::refreshModel() { Entity::refreshModel(); }
void Player::playWalkSound(const Vec3d&) {}
void Player::playRunSound(const Vec3d&) {}
void Player::playAttackSound(const Vec3d&, bool) {}
void Player::playHurtSound(const Vec3d&) {}
void Player::playDeathSound(const Vec3d&) {}
void Player::recompute() {}
