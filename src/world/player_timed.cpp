#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "world/armor.h"
#include "world/player.h"
#include "world/weapon.h"

namespace {

constexpr double kHourSeconds = 3600.0;

// The worn items in the order the special skill tests them: chest,
// hauberk, legs, feet, helmet, shield, cape, weapon (null where none).
std::array<const Item*, 8> wornItems(const Player& p) {
    return {p.wornChest(),  p.wornHauberk(), p.wornLegs(), p.wornFeet(),
            p.wornHelmet(), p.wornShield(),  p.wornCape(), p.wieldedWeapon()};
}

// Whole seconds from now to an end time on a clock; 0 once it has passed (or
// is not a number), the largest count for an end the server put beyond 64
// bits of seconds (or at infinity).
uint64_t secondsUntil(double end, const Timer& clock) {
    const double now = clock.getSeconds();
    if (!(now < end)) {
        return 0;
    }
    constexpr uint64_t kLongest = std::numeric_limits<uint64_t>::max();
    const double left = end - now;
    return left < static_cast<double>(kLongest) ? static_cast<uint64_t>(left) : kLongest;
}

}  // namespace

void Player::activateSpecialSkill(uint32_t seconds) {
    specialSkillSeconds = static_cast<uint8_t>(std::min<uint32_t>(seconds, UINT8_MAX));
    specialSkillTimer.restart();
    recompute();
}

int32_t Player::specialSkillCooldown() const {
    const double elapsed = specialSkillTimer.getSeconds();
    const double busy = kSpecialSkillCooldown + static_cast<double>(specialSkillSeconds);
    return elapsed >= busy ? 0 : static_cast<int32_t>(busy - elapsed);
}

int32_t Player::specialSkillTimeLeft() const {
    const double elapsed = specialSkillTimer.getSeconds();
    if (specialSkillSeconds == 0 || elapsed >= specialSkillSeconds) {
        return 0;
    }
    return static_cast<int32_t>(specialSkillSeconds - elapsed);
}

bool Player::canUseSpecialSkill() const {
    if (static_cast<uint16_t>(specialSkillCooldown()) != 0) {
        return false;
    }
    const std::array<const Item*, 8> worn = wornItems(*this);
    return std::any_of(worn.begin(), worn.end(),
                       [](const Item* item) { return item != nullptr && item->hasSpecialSkill(); });
}

void Player::useSpecialSkill() {
    if (!canUseSpecialSkill()) {
        return;
    }
    int32_t seconds = 0;
    for (const Item* item : wornItems(*this)) {
        if (item != nullptr && item->getSpecialSkillSeconds() != 0) {
            seconds = item->getSpecialSkillSeconds();
            break;
        }
    }
    specialSkillSeconds = static_cast<uint8_t>(std::clamp<int32_t>(seconds, 0, UINT8_MAX));
    if (specialSkillSeconds != 0) {
        specialSkillTimer.restart();
    }
}

void Player::cancelSpecialSkill() {
    if (specialSkillSeconds > specialSkillTimer.getSeconds()) {
        specialSkillSeconds = 0;
        specialSkillTimer.restart();
        // An ended skill shows no glow, also when no rebuild follows (death).
        model.clearEntityEffect();
    }
}

void Player::endSpecialSkillCooldown() {
    specialSkillSeconds = 0;
    specialSkillTimer.setSeconds(kSpecialSkillCooldown);
    model.clearEntityEffect();
}

void Player::die(int32_t damage) {
    cancelSpecialSkill();
    Entity::die(damage);
}

void Player::setUnlimitedSpTime(double seconds) {
    unlimitedSpEnd = effectClock.getSeconds() + seconds;
}

uint64_t Player::unlimitedSpTimeLeft() const {
    return secondsUntil(unlimitedSpEnd, effectClock);
}

uint32_t Player::spendSp(uint32_t n) {
    if (effectClock.getSeconds() < unlimitedSpEnd) {
        return sp;
    }
    return Entity::spendSp(n);
}

void Player::setLightTime(double seconds) {
    // A shorter light never cuts one that is running; 0 puts it out.
    if (seconds == 0.0 || seconds > static_cast<double>(lightTimeLeft())) {
        lightEnd = effectClock.getSeconds() + seconds;
    }
}

uint64_t Player::lightTimeLeft() const {
    return secondsUntil(lightEnd, effectClock);
}

int32_t Player::oneHourTimeLeft() const {
    const double elapsed = hourTimer.getSeconds();
    return elapsed > kHourSeconds ? 0 : static_cast<int32_t>(kHourSeconds - elapsed);
}
