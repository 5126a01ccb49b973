/*
 * Keeps a player's level, experience, six stats and derived maxima in step with each other.
 * Experience thresholds come from a curve that is built once and shared by every player. Levels
 * rise and fall with experience. Stat raises are limited by a point budget that grows with level,
 * and stats above that budget raise the effective level that the HP, MP, SP and next-level values
 * use. Hunger, reputation, a tally and capped points are each held inside fixed bounds. Equality
 * compares every group of fields, then the time left on timed abilities, then the bag and
 * warehouse items.
 */
#include "world/player.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>

#include "core/config_mgr.h"
#include "world/armor.h"
#include "world/saturating_cast.h"
#include "world/weapon.h"

namespace {

// Used whenever MAX_LEVEL is missing, unparsable or outside 1..65535.
constexpr uint16_t kDefaultMaxLevel = 1000;
// setStat clamps every stat it writes into kMinStat..kMaxStat.
constexpr uint16_t kMinStat = 10;
constexpr uint16_t kMaxStat = 200;
// The stat budget is 3 * level + kBaseStatBudget, so a level-1 player may spend 70 points.
constexpr uint16_t kBaseStatBudget = 67;
// Reputation is held within -kMaxReputation..kMaxReputation by all three reputation setters.
constexpr int16_t kMaxReputation = 10000;
constexpr uint8_t kMaxHunger = 100;
// hasBits requires every one of these bits to be set in bonusFlags before the food bonus applies
// in eat and addCappedPoints.
constexpr uint32_t kFoodBonusBits = 0x38000;
constexpr uint32_t kExperienceBonusBits = 0x1010301;

// True only when every bit of bits is set in flags; with bits zero it is always true.
bool hasBits(uint32_t flags, uint32_t bits) { return (flags & bits) == bits; }

// Built once, on whichever thread first needs it, and never freed; only read
// afterwards. Its size is fixed by MAX_LEVEL at that moment.
std::once_flag experienceTableOnce;
// Written only inside call_once, so readers that first call buildExperienceTable see a complete
// table.
const std::vector<uint64_t>* experienceTable = nullptr;

// Pins the sum at the largest uint64_t instead of wrapping.
uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                        : a + b;
}

// Entries 0..maxLevel + 1; entry L - 1 is the experience at which level L
// begins. Past the 64-bit range (MAX_LEVEL above about 2000) the entries
// stay at the largest value.
std::vector<uint64_t> buildTable(uint16_t maxLevel) {
    // Entry 0 stays 0, and the extra entry lets experienceAt(level) be read even at the top level.
    std::vector<uint64_t> table(static_cast<size_t>(maxLevel) + 2, 0);
    uint64_t a = 0;
    for (uint64_t i = 1; i < table.size(); ++i) {
        // k grows once every 17 levels, so the k * k * i term is 0 below level 17. At i = 17 the
        // step is 17 * (17 + 50) = 1139.
        const uint64_t k = i / 17;
        // At i = 1 the step is 1 * (0 + 50) = 50. Odd i then subtracts 1 / 10 = 0, before the
        // 1.017 scaling.
        a = saturatingAdd(a, i * (k * k * i + 50));
        if (i % 2 == 1) {
            // min keeps the subtraction from wrapping below zero.
            a -= std::min(a, i / 10);
        } else {
            a = saturatingAdd(a, i / 20);
        }
        // The running total, not just the step, is scaled, so thresholds compound by 1.7% per
        // level.
        a = saturatingCast<uint64_t>(static_cast<double>(a) * 1.017);
        table[i] = a;
    }
    return table;
}

}  // namespace

// Re-read from config on every call, so later callers can see a different cap than the one the
// table was sized with.
uint16_t Player::maxLevel() {
    int32_t value = 0;
    if (!parseConfigInt(ConfigMgr::getInstance()->getValue(ConfigKey::MAX_LEVEL), value) ||
        value < 1 || value > std::numeric_limits<uint16_t>::max()) {
        return kDefaultMaxLevel;
    }
    return static_cast<uint16_t>(value);
}

// Every reader calls this first. Concurrent first callers block until one of them has built the
// table.
void Player::buildExperienceTable() {
    std::call_once(experienceTableOnce,
                   [] { experienceTable = new std::vector<uint64_t>(buildTable(maxLevel())); });
}

// Indexes past the end return the last entry rather than failing.
uint64_t Player::experienceAt(uint64_t i) {
    buildExperienceTable();
    const std::vector<uint64_t>& table = *experienceTable;
    return i < table.size() ? table[i] : table.back();
}

// The experience at which the top level begins; for the default cap of 1000 this is entry 999.
uint64_t Player::maxExperience() {
    return experienceAt(static_cast<uint64_t>(maxLevel()) - 1);
}

// The level is clamped to 1..maxLevel(), and experience is reset to the start of that level.
void Player::setLevel(uint16_t n) {
    buildExperienceTable();
    n = std::clamp<uint16_t>(n, 1, maxLevel());
    level = n;
    experience = experienceAt(n - 1U);
}

// Returns the change actually applied, which is smaller than n when the result is pinned at
// maxExperience() or at 0. An n of 0 takes the loss path and returns 0.
int64_t Player::addExperience(int64_t n) {
    buildExperienceTable();
    const uint16_t top = maxLevel();
    if (n > 0) {
        const uint64_t gain = static_cast<uint64_t>(n);
        const uint64_t maximum = maxExperience();
        // Testing experience > maximum first keeps maximum - experience from wrapping.
        if (experience > maximum || gain > maximum - experience) {
            const uint64_t old = experience;
            level = top;
            experience = maximum;
            return static_cast<int64_t>(maximum - old);
        }
        experience += gain;
        // experienceAt(level) is where the next level begins. A large gain climbs several levels
        // in one call, stopping at the top level.
        while (experience >= experienceAt(level) && level < top) {
            ++level;
        }
        return n;
    }
    // Negating in unsigned arithmetic gives the magnitude even for the most negative int64_t.
    const uint64_t loss = 0 - static_cast<uint64_t>(n);
    if (experience < loss) {
        const uint64_t old = experience;
        experience = 0;
        level = 1;
        return -static_cast<int64_t>(old);
    }
    experience -= loss;
    // The loop drops the level while experience is below the start of the current level, entry
    // level - 1.
    while (level > 1 && experience < experienceAt(level - 1U)) {
        --level;
    }
    return n;
}

// Uses the effective level, so stats above budget can move this value. The result is 0 at level 1
// or above the cap.
uint64_t Player::currentLevelExperience() const {
    const uint16_t l = effectiveLevel();
    if (l <= 1 || l > maxLevel()) {
        return 0;
    }
    return experienceAt(l - 1U);
}

uint64_t Player::nextLevelExperience() const {
    const uint16_t l = effectiveLevel();
    // The largest uint64_t stands for "no next level" above the cap.
    if (l > maxLevel()) {
        return std::numeric_limits<uint64_t>::max();
    }
    return experienceAt(l);
}

uint16_t Player::statSum() const {
    // With every stat in 10..200 the sum is 60..1200.
    return static_cast<uint16_t>(charisma + vitality + dexterity + strength + intelligence + magic);
}

uint32_t Player::freeStatPoints() const {
    // Example: at level 10 the budget is 97, and a stat sum of 90 leaves 7 free points.
    const auto budget = static_cast<uint16_t>(3 * level + kBaseStatBudget);
    const uint16_t sum = statSum();
    return budget > sum ? budget - sum : 0U;
}

void Player::setStat(uint16_t& stat, uint16_t value) {
    // A raise larger than the free points is refused outright and leaves the stat unchanged. A
    // lowering is always accepted, then clamped.
    if (value > stat && static_cast<uint32_t>(value - stat) > freeStatPoints()) {
        return;
    }
    stat = std::clamp(value, kMinStat, kMaxStat);
}

void Player::setCharisma(uint16_t v) { setStat(charisma, v); }
void Player::setVitality(uint16_t v) { setStat(vitality, v); }
void Player::setDexterity(uint16_t v) { setStat(dexterity, v); }
void Player::setStrength(uint16_t v) { setStat(strength, v); }
void Player::setIntelligence(uint16_t v) { setStat(intelligence, v); }
void Player::setMagic(uint16_t v) { setStat(magic, v); }
// At kMaxStat the +1 is clamped back to 200; at kMinStat the -1 in the dec methods is clamped back
// to 10.
void Player::incCharisma() { setStat(charisma, static_cast<uint16_t>(charisma + 1)); }
void Player::decCharisma() { setStat(charisma, static_cast<uint16_t>(charisma - 1)); }
void Player::incVitality() { setStat(vitality, static_cast<uint16_t>(vitality + 1)); }
void Player::decVitality() { setStat(vitality, static_cast<uint16_t>(vitality - 1)); }
void Player::incDexterity() { setStat(dexterity, static_cast<uint16_t>(dexterity + 1)); }
void Player::decDexterity() { setStat(dexterity, static_cast<uint16_t>(dexterity - 1)); }
void Player::incStrength() { setStat(strength, static_cast<uint16_t>(strength + 1)); }
void Player::decStrength() { setStat(strength, static_cast<uint16_t>(strength - 1)); }
void Player::incIntelligence() { setStat(intelligence, static_cast<uint16_t>(intelligence + 1)); }
void Player::decIntelligence() { setStat(intelligence, static_cast<uint16_t>(intelligence - 1)); }
void Player::incMagic() { setStat(magic, static_cast<uint16_t>(magic + 1)); }
void Player::decMagic() { setStat(magic, static_cast<uint16_t>(magic - 1)); }

// The lowest level whose budget covers the current stats. A sum of 100 needs ceil(33 / 3) = 11; a
// sum of 101 needs 12.
int32_t Player::minimumLevelForStats() const {
    const uint16_t sum = statSum();
    if (sum <= kBaseStatBudget) {
        return 1;
    }
    return static_cast<int32_t>(std::ceil((sum - kBaseStatBudget) / 3.0));
}

uint16_t Player::effectiveLevel() const {
    // Stats raised past the budget lift every value that uses the effective level above the stored
    // level.
    return std::max(level, static_cast<uint16_t>(minimumLevelForStats()));
}

uint32_t Player::getMaxHp() const {
    // strength / 2 is integer division. Strength 21, effective level 10 and vitality 30 give 10 +
    // 20 + 90 = 120 points before scaling.
    const double points = strength / 2 + 2 * effectiveLevel() + 3 * vitality;
    return static_cast<uint32_t>(static_cast<int64_t>(points * HP_SCALE));
}

uint32_t Player::getMaxMp() const {
    const double points = intelligence / 2 + 2 * effectiveLevel() + 2 * magic;
    return static_cast<uint32_t>(static_cast<int64_t>(points * MP_SCALE));
}

uint32_t Player::getMaxSp() const {
    const double points = 2 * (strength + effectiveLevel());
    return static_cast<uint32_t>(static_cast<int64_t>(points * SP_SCALE));
}

// Uses the stored level, not the effective level.
int32_t Player::weightLimit() const {
    return 5 * strength + 5 * level;
}

void Player::addHunger(float x) {
    // Inputs of 1 or more add a flat 100; smaller inputs add 100 * x, and negative ones lower
    // hunger. Hunger 40 with x 0.25 becomes 65.
    const float increase = x < 1.0f ? 100.0f * x : 100.0f;
    const float sum = static_cast<float>(hunger) + increase;
    // The sum is truncated, then clamped into 0..kMaxHunger.
    hunger = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(sum), 0, int32_t{kMaxHunger}));
}

void Player::eat(float x) {
    if (hasBits(bonusFlags, kFoodBonusBits)) {
        // The food bonus scales the food by 1.3 before it is converted.
        x *= 1.3f;
    }
    const float amount = 100.0f * x;
    // Hunger 50 eating x 0.3 drops to 20, or to 11 with the bonus. Food worth 50 or more empties
    // it.
    if (amount >= static_cast<float>(hunger)) {
        hunger = 0;
        return;
    }
    // Negative food raises hunger, capped at kMaxHunger.
    hunger = static_cast<uint8_t>(std::min(static_cast<float>(hunger) - amount, float{kMaxHunger}));
}

void Player::incReputation() {
    if (reputation < kMaxReputation) {
        ++reputation;
    }
}

void Player::decReputation() {
    if (reputation > -kMaxReputation) {
        --reputation;
    }
}

void Player::setReputation(int16_t v) {
    reputation = std::clamp<int16_t>(v, -kMaxReputation, kMaxReputation);
}

void Player::incTally() {
    // The tally saturates at 255 instead of wrapping to 0.
    if (tally != std::numeric_limits<uint8_t>::max()) {
        ++tally;
    }
}

void Player::addCappedPoints(uint32_t n) {
    uint64_t points = n;
    if (hasBits(bonusFlags, kFoodBonusBits)) {
        // The food bonus adds a third, using integer division, so n = 10 becomes 13.
        points += n / 3;
    }
    const auto cap = static_cast<uint64_t>(500 * HP_SCALE);
    // Summed in 64 bits so that the addition cannot wrap before the cap applies.
    cappedPoints = static_cast<uint32_t>(std::min<uint64_t>(cappedPoints + points, cap));
}

double Player::getExperienceBonus() const {
    double bonus = 0.0;
    // Empty slots contribute the bonus of their nothing-worn pieces, since the getters return
    // copies.
    for (const Armor& piece :
         {getChest(), getHauberk(), getLegs(), getFeet(), getHelmet(), getShield(), getCape()}) {
        bonus += piece.getExperienceBonus();
    }
    const Weapon* weapon = wieldedWeapon();
    if (weapon != nullptr && weapon->getStatKind() == static_cast<int32_t>(WeaponStat::Experience)) {
        // A weapon whose stat kind is experience adds its stat value as a percentage, so 15 gives
        // 0.15.
        bonus += weapon->getStatValue() * 0.01;
    }
    return bonus;
}

void Player::addGainedExperience(int64_t n, bool withBonus) {
    if (!withBonus) {
        // Without bonus, n is added raw; a negative n lowers the total through unsigned
        // wrap-around.
        gainedExperience += static_cast<uint64_t>(n);
        return;
    }
    int64_t m = n;
    if (hasBits(bonusFlags, kExperienceBonusBits)) {
        // Example: n = 100 with the bits set gives 107. An equipment bonus of 0.15 then makes
        // 123.05, which is truncated to 123.
        m = static_cast<int64_t>(static_cast<double>(n) + 0.07 * static_cast<double>(n));
    }
    gainedExperience += static_cast<uint64_t>(
        static_cast<int64_t>((getExperienceBonus() + 1.0) * static_cast<double>(m)));
}

namespace {

// Whole seconds left until an end time on a player's own clock, 0 once run out.
double secondsLeft(const Player& p, double end) {
    return std::max(0.0, std::trunc(end - p.effectClock.getSeconds()));
}

// Two nulls match. A null a never matches a non-null b, and a non-null a leaves the null check on
// b to equals.
bool sameItems(const Item* a, const Item* b) {
    return (a == nullptr && b == nullptr) || (a != nullptr && a->equals(b));
}

}  // namespace

bool Player::equals(const Player& o) const {
    // Facing by its bits: a record can carry any float, and a player holding
    // a NaN facing still equals its own copy.
    const bool entitySame = name == o.name && position == o.position &&
                            std::bit_cast<uint32_t>(facing) == std::bit_cast<uint32_t>(o.facing) &&
                            town == o.town && battleMode == o.battleMode &&
                            hostile == o.hostile && hp == o.hp && mp == o.mp && sp == o.sp;
    const bool flagsSame =
        isAdmin == o.isAdmin && adminStatusOff == o.adminStatusOff &&
        adminFlag1 == o.adminFlag1 && adminFlag2 == o.adminFlag2 && adminFlag3 == o.adminFlag3 &&
        adminInvisible == o.adminInvisible && statusFlag == o.statusFlag && gender == o.gender &&
        skinColour == o.skinColour && hairStyle == o.hairStyle && hairColour == o.hairColour &&
        underwearColour == o.underwearColour && reputation == o.reputation &&
        bonusFlags == o.bonusFlags && recordText == o.recordText &&
        isGuildMaster == o.isGuildMaster && guildName == o.guildName && partyId == o.partyId &&
        specialSkillSeconds == o.specialSkillSeconds;
    const bool questsSame =
        questsCompleted == o.questsCompleted && questsPendingComplete == o.questsPendingComplete &&
        activeQuests == o.activeQuests && questProgress == o.questProgress &&
        dailyQuestCount == o.dailyQuestCount && dailyQuestMonth == o.dailyQuestMonth &&
        dailyQuestDay == o.dailyQuestDay && auxValue == o.auxValue;
    const bool statsSame =
        experience == o.experience && level == o.level && charisma == o.charisma &&
        vitality == o.vitality && dexterity == o.dexterity && strength == o.strength &&
        intelligence == o.intelligence && magic == o.magic && contribution == o.contribution &&
        enemyKills == o.enemyKills && cappedPoints == o.cappedPoints && hunger == o.hunger &&
        criticalAttacks == o.criticalAttacks && gainedExperience == o.gainedExperience &&
        auxCounter == o.auxCounter && skills == o.skills &&
        skillExperience == o.skillExperience && spells == o.spells &&
        selectedSkill == o.selectedSkill && equipment == o.equipment &&
        isChampion == o.isChampion;
    // All plain field checks finish before the timed abilities are read from the clocks.
    if (!entitySame || !flagsSame || !questsSame || !statsSame) {
        return false;
    }
    // Timed abilities are compared by whole seconds left, each on its own
    // clock, allowing for the second lost when a time travels or is copied.
    if (std::abs(secondsLeft(*this, unlimitedSpEnd) - secondsLeft(o, o.unlimitedSpEnd)) > 2.0 ||
        std::abs(secondsLeft(*this, lightEnd) - secondsLeft(o, o.lightEnd)) > 2.0) {
        return false;
    }
    // The bag is walked slot by slot, using this player's bag size for both players.
    for (size_t i = 0; i < bag.size(); ++i) {
        if (!sameItems(bag[i].get(), o.bag[i].get())) {
            return false;
        }
    }
    // Passing both ranges to std::equal makes warehouses of different lengths unequal.
    return std::equal(warehouse.begin(), warehouse.end(), o.warehouse.begin(), o.warehouse.end(),
                      [](const auto& a, const auto& b) { return sameItems(a.get(), b.get()); });
}
