#include "world/player.h"

#include <cmath>

#include "world/effect_restore.h"

namespace {

// Whole seconds still left until an end time, 0 once it has passed.
double wholeSecondsLeft(double end, double now) {
    const double left = std::trunc(end - now);
    return left > 0.0 ? left : 0.0;
}

// Sets a timer that runs out at `span` seconds so that it has the whole
// seconds left (as a 16-bit count) of a source timer at `elapsed` that runs
// out at `sourceSpan`: the copy runs out within a second of its source.
void rebaseCountdown(Timer& timer, double span, double elapsed, double sourceSpan) {
    if (elapsed >= sourceSpan) {
        timer.setSeconds(span);
        return;
    }
    const auto left = static_cast<uint16_t>(static_cast<int64_t>(std::trunc(sourceSpan - elapsed)));
    timer.setSeconds(span - left);
}

constexpr double kHour = 3600.0;

}  // namespace

Player::Player(const Player& other) : Entity(other) {
    copyCommon(other);
    recompute();
    Entity::refreshModel();
}

Player& Player::operator=(const Player& other) {
    if (this == &other) {
        return *this;
    }
    Entity::operator=(other);
    copyCommon(other);
    refreshModel();
    return *this;
}

void Player::copyState(const Player& other) {
    if (this == &other) {
        return;
    }
    Entity::copyState(other);
    copyCommon(other);
    recompute();
}

// The Entity part (name, place, vitals and the effect end times as the
// source holds them) is already copied by the caller.
void Player::copyCommon(const Player& other) {
    name = other.name;
    isAdmin = other.isAdmin;
    adminStatusOff = other.adminStatusOff;
    adminFlag1 = other.adminFlag1;
    adminFlag2 = other.adminFlag2;
    adminFlag3 = other.adminFlag3;
    adminInvisible = other.adminInvisible;
    statusFlag = other.statusFlag;
    gender = other.gender;
    skinColour = other.skinColour;
    hairStyle = other.hairStyle;
    hairColour = other.hairColour;
    underwearColour = other.underwearColour;
    reputation = other.reputation;
    tally = other.tally;
    bonusFlags = other.bonusFlags;
    recordText = other.recordText;
    isGuildMaster = other.isGuildMaster;
    guildName = other.guildName;
    partyId = other.partyId;

    // Timers restart on this object's clocks with the source's time left.
    const double skillElapsed = other.specialSkillTimer.getSeconds();
    const double skillSeconds = other.specialSkillSeconds;
    specialSkillSeconds = skillSeconds != 0 && skillSeconds > skillElapsed
                              ? static_cast<uint8_t>(std::trunc(skillSeconds - skillElapsed))
                              : 0;
    rebaseCountdown(hourTimer, kHour, other.hourTimer.getSeconds(), kHour);
    if (specialSkillSeconds != 0) {
        specialSkillTimer.restart();
    } else {
        // The source's skill has ended (or ends within the second): only its
        // cooldown is left, which this object counts without the skill's
        // seconds.
        rebaseCountdown(specialSkillTimer, kSpecialSkillCooldown, skillElapsed,
                        skillSeconds + kSpecialSkillCooldown);
    }
    minutesTimer.setSeconds(other.minutesTimer.getSeconds());

    questsCompleted = other.questsCompleted;
    questsPendingComplete = other.questsPendingComplete;
    activeQuests = other.activeQuests;
    questProgress = other.questProgress;
    dailyQuestCount = other.dailyQuestCount;
    dailyQuestMonth = other.dailyQuestMonth;
    dailyQuestDay = other.dailyQuestDay;
    auxValue = other.auxValue;

    position = other.position;
    facing = other.facing;
    battleMode = other.battleMode;

    experience = other.experience;
    level = other.level;
    charisma = other.charisma;
    vitality = other.vitality;
    dexterity = other.dexterity;
    strength = other.strength;
    intelligence = other.intelligence;
    magic = other.magic;
    contribution = other.contribution;
    enemyKills = other.enemyKills;
    cappedPoints = other.cappedPoints;
    hunger = other.hunger;
    criticalAttacks = other.criticalAttacks;
    gainedExperience = other.gainedExperience;
    auxCounter = other.auxCounter;

    const double now = effectClock.getSeconds();
    const double otherNow = other.effectClock.getSeconds();
    unlimitedSpEnd = now + wholeSecondsLeft(other.unlimitedSpEnd, otherNow);
    lightEnd = now + wholeSecondsLeft(other.lightEnd, otherNow);

    selectedSkill = other.selectedSkill;
    isChampion = other.isChampion;
    skills = other.skills;
    skillExperience = other.skillExperience;
    spells = other.spells;

    hp = other.hp;
    mp = other.mp;
    sp = other.sp;

    clearBag();
    clearWarehouse();
    for (size_t i = 0; i < bag.size(); ++i) {
        if (other.bag[i] != nullptr) {
            bag[i] = other.bag[i]->clone();
        }
    }
    for (const std::unique_ptr<Item>& item : other.warehouse) {
        if (warehouse.size() >= kWarehouseSize) {
            break;
        }
        if (item != nullptr) {
            addToWarehouseUnchecked(*item);
        }
    }
    equipment = other.equipment;

    protectionKind = other.protectionKind;
    protectionValue = other.protectionValue;
    poisonValue = other.poisonValue;
    rebaseEndTimes(other);
    restoreEffects();
}

void Player::restoreEffects() {
    reapplyRunningEffects(*this);
}
