/*
 * Gives Player fixed answers for its combat and equipment rules: maximum HP, MP and SP, ranges,
 * durations and absorptions are zero, no attack is critical or ranged, the arrow type is 0, total
 * defense is 1 and every wear call refuses its item.
 */
#include "world/player.h"

// Only the Entity part is copied from other; Player's own members are initialized as they would be
// in default construction.
Player::Player(const Player& other) : Entity(other) {}
// Assigns only the Entity part, so Player's own members keep the values they already had.
Player& Player::operator=(const Player& other) {
    Entity::operator=(other);
    return *this;
}
uint32_t Player::getMaxHp() const { return 0; }
uint32_t Player::getMaxMp() const { return 0; }
uint32_t Player::getMaxSp() const { return 0; }
double Player::getAttackRange(bool) const { return 0.0; }
double Player::getAttackDuration() const { return 0.0; }
bool Player::canCriticalAttack() const { return false; }
bool Player::isRangedAttacker() const { return false; }
int32_t Player::getArrowType() const { return 0; }
void Player::useArrow() {}
int32_t Player::getTotalDefense() const { return 1; }
double Player::getAbsorption(uint32_t) const { return 0.0; }
double Player::getMagicAbsorption() const { return 0.0; }
bool Player::wearChest(uint16_t) { return false; }
bool Player::wearHauberk(uint16_t) { return false; }
bool Player::wearLegs(uint16_t) { return false; }
bool Player::wearFeet(uint16_t) { return false; }
bool Player::wearHelmet(uint16_t) { return false; }
bool Player::wearShield(uint16_t) { return false; }
bool Player::wearCape(uint16_t) { return false; }
bool Player::wearWeapon(uint16_t) { return false; }
