/*
 * Builds a new player: the hour timer at 3600 s, the special-skill timer at its cooldown and the
 * minutes timer restarted. recompute then rebuilds the models before the entity refresh. The
 * accessors below answer from the player's own fields.
 */
#include "world/player.h"


Player::Player() : Entity("unknown") {
    hourTimer.setSeconds(3600.0);
    specialSkillTimer.setSeconds(kSpecialSkillCooldown);
    minutesTimer.restart();
    recompute();
    Entity::refreshModel();
}

Player::Player(const std::string& name_) : Player() {
    name = name_;
}

Player::~Player() = default;

std::string Player::getGuildName() const {
    return guildName;
}

int32_t Player::getReputation() const {
    return reputation;
}

// Admin invisibility counts even without the entity's own invisibility.
bool Player::isInvisible() const {
    return adminInvisible || Entity::isInvisible();
}

bool Player::isAdminInvisible() const {
    return adminInvisible;
}

bool Player::hasCorpseFlag() const {
    return false;
}

std::string Player::getName() const {
    return name;
}

bool Player::isNamed(const std::string& text) const {
    return name == text;
}

// isFull and canEat split hunger at 4/5, so exactly one of them holds.
bool Player::isFull() const {
    return hunger <= 4;
}

bool Player::canEat() const {
    return hunger >= 5;
}

void Player::setGuild(const std::string& guild) {
    guildName = guild;
}

// Leaving a guild also drops guild-master status.
void Player::leaveGuild() {
    isGuildMaster = false;
    guildName.clear();
}
