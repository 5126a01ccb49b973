/*
 * Keeps a player's skill levels, spell knowledge and the rules for attacking and casting. Skills
 * are bytes capped at 100 and indexed by number; each kSkills row gives a skill's name and the
 * stat whose double limits it, and the wielded weapon's group picks which skill rates attacks.
 * Spells 1 to 120 are bits in the spells bytes, except that spell 112 is known only while one of
 * three wand ids is wielded. Mana cost and cast probability combine the Magic skill, intelligence,
 * level, wand savings and bonus flag bits, and canCast and castCheck share the shield and weapon
 * test.
 */
#include "world/player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <optional>

#include "scene/spell/spell.h"
#include "world/armor.h"
#include "world/weapon.h"
#include "world/weapon_info.h"

namespace {

// Upper bound for every stored skill value and for every cap.
constexpr uint8_t kMaxSkill = 100;
// Highest valid skill index; every accessor below treats larger indexes as out of range.
constexpr uint32_t kLastSkill = kSkillCount - 1;
// Valid spell ids are 1..kSpellIds; 0 and anything above are rejected by validSpell.
constexpr uint32_t kSpellIds = 120;
// Known exactly while a Revitalization Wand is wielded.
constexpr uint32_t kRevitalization = 112;
// Inclusive id range of the wands that make spell kRevitalization known.
constexpr int32_t kFirstRevitalizationWand = 6016;
constexpr int32_t kLastRevitalizationWand = 6018;
// Each mask counts only when every one of its bits is set in bonusFlags.
constexpr uint32_t kCastingBonusBits = 0xb001;
constexpr uint32_t kManaSavingBonusBits = 0xb00b;
// Seconds; the pick-up time is scaled by FROZEN_FACTOR when the caller asks for it and the player
// is frozen.
constexpr double kPickUpDuration = 0.5;
constexpr double kCastFailDelay = 0.2;

// What caps a skill: twice a stat (or the stored level), or nothing.
enum class CapSource : uint8_t { None, Str, Dex, Mag, Level, Vit, Int };

// One row per skill index; the std::array size forces exactly kSkillCount rows, read in index
// order.
struct SkillRow {
    const char* name;
    CapSource cap;
    // The cap text before the cap value; empty for skills that show none.
    const char* capText;
};

constexpr std::array<SkillRow, kSkillCount> kSkills = {{
    {"Hand Attack", CapSource::Str, "(max 2*STR "},
    {"Short Sword", CapSource::Dex, "(max 2*DEX "},
    {"Long Sword", CapSource::Dex, "(max 2*DEX "},
    {"Fencing", CapSource::Dex, "(max 2*DEX "},
    {"Axe Attack", CapSource::Dex, "(max 2*DEX "},
    {"Archery", CapSource::Dex, "(max 2*DEX "},
    {"Staff Attack", CapSource::Mag, "(max 2*MAG "},
    {"????", CapSource::Dex, ""},
    {"Magic", CapSource::Mag, "(max 2*MAG "},
    {"Magic Resistance", CapSource::Level, "(max 2*LVL "},
    {"Shield", CapSource::Dex, "(max 2*DEX "},
    {"Poison Resistance", CapSource::Vit, "(max 2*VIT "},
    {"Fishing", CapSource::Dex, "(max 2*DEX "},
    {"Pretend Corpse", CapSource::Int, "(max 2*INT "},
    {"Alchemy", CapSource::Int, "(max 2*INT "},
    {"Manufacturing", CapSource::Str, "(max 2*STR "},
    {"Mining", CapSource::Str, "(max 2*STR "},
    {"????", CapSource::None, ""},
    {"????", CapSource::None, ""},
    {"????", CapSource::None, ""},
    {"????", CapSource::None, ""},
    {"????", CapSource::None, ""},
    {"????", CapSource::None, ""},
    {"????", CapSource::None, ""},
    {"????", CapSource::None, ""},
    {"????", CapSource::None, ""},
    {"????", CapSource::None, ""},
}};

// By spell circle 1..10 (entry 0 unused): the factor on the Magic skill
// and the penalty per ten levels missing.
constexpr std::array<double, 11> kCircleFactor = {0.0, 3.0, 2.5, 2.0, 1.5, 1.0,
                                                  0.8, 0.7, 0.6, 0.5, 0.4};
// Each penalty is multiplied by the number of missing level decades; see castProbability for a
// worked case.
constexpr std::array<double, 11> kCirclePenalty = {0.0,  0.05, 0.05, 0.08, 0.08, 0.1,
                                                   0.14, 0.28, 0.32, 0.36, 0.4};

// Mana saving fraction for one wand id; the ids in kWandSavings are all distinct, so at most one
// row matches.
struct WandSaving {
    int32_t weaponId;
    double saving;
};

constexpr std::array<WandSaving, 19> kWandSavings = {{
    {6002, 0.10}, {6006, 0.10}, {6011, 0.10}, {6014, 0.10}, {6017, 0.10},
    {6020, 0.10}, {6023, 0.10}, {6026, 0.10}, {6003, 0.20}, {6007, 0.20},
    {6012, 0.20}, {6015, 0.20}, {6018, 0.20}, {6021, 0.20}, {6024, 0.20},
    {6027, 0.20}, {6008, 0.20}, {6009, 0.25}, {6004, 0.30},
}};

// True only when all bits of the mask are present, not when just some of them are.
bool hasBits(uint32_t flags, uint32_t bits) { return (flags & bits) == bits; }

bool validSpell(uint32_t id) { return id >= 1 && id <= kSpellIds; }

void reportBadSpell(uint32_t id) { std::cerr << "sp idx invalid: " << id << '\n'; }

// Empty when the weapon id lies in no known id range; callers then score the weapon's skill as 0
// or treat it as a hand weapon.
std::optional<WeaponGroup> groupOf(const Weapon& weapon) {
    const std::optional<WeaponIdRange> range = weaponIdRangeOf(weapon.getWeaponId());
    return range ? std::optional<WeaponGroup>(range->group) : std::nullopt;
}

// The class of a weapon group; the enumerations number them differently.
WeaponClass classOf(WeaponGroup group) {
    switch (group) {
        case WeaponGroup::ShortSword: return WeaponClass::ShortSword;
        case WeaponGroup::LongSword: return WeaponClass::LongSword;
        case WeaponGroup::Fencing: return WeaponClass::Fencing;
        case WeaponGroup::Axe: return WeaponClass::Axe;
        case WeaponGroup::Hammer: return WeaponClass::Hammer;
        case WeaponGroup::Bow: return WeaponClass::Bow;
        case WeaponGroup::Wand: return WeaponClass::Wand;
        case WeaponGroup::BareHand: break;
    }
    return WeaponClass::Hand;
}

// False for no weapon as well as for a weapon of another group or of no group.
bool isGroup(const Weapon* weapon, WeaponGroup group) {
    return weapon != nullptr && groupOf(*weapon) == group;
}

}  // namespace

// Out-of-range indexes read as 0 rather than touching the array.
int32_t Player::getSkill(uint32_t index) const {
    return index <= kLastSkill ? skills[index] : 0;
}

// Values above 100 are stored as 100; an out-of-range index is ignored.
void Player::setSkill(uint32_t index, uint32_t value) {
    if (index <= kLastSkill) {
        skills[index] = static_cast<uint8_t>(std::min<uint32_t>(value, kMaxSkill));
    }
}

void Player::addSkill(uint32_t index, uint8_t n) {
    if (index > kLastSkill) {
        return;
    }
    // The sum is computed in int, so 95 plus 10 gives 105 and stores 100 without wrapping.
    skills[index] = static_cast<uint8_t>(std::min<uint32_t>(skills[index] + n, kMaxSkill));
}

void Player::subtractSkill(uint32_t index, uint8_t n) {
    if (index > kLastSkill) {
        return;
    }
    // A skill that would fall below 20 drops to nothing.
    uint8_t& skill = skills[index];
    // Example: 40 minus 10 gives 30; 25 minus 10 would give 15, below 20, so 0; an n equal to or
    // above the skill also gives 0.
    skill = skill > n && skill - n >= 20 ? static_cast<uint8_t>(skill - n) : 0;
}

void Player::setSelectedSkill(uint32_t index) {
    // Clamps rather than ignores, so an index of 50 selects the last skill.
    selectedSkill = static_cast<uint8_t>(std::min(index, kLastSkill));
}

int32_t Player::skillCap(uint32_t index) const {
    if (index > kLastSkill) {
        return 0;
    }
    int32_t base = 0;
    // Example: a Dex skill with dexterity 30 caps at 60; with dexterity 70 it caps at 100, the
    // most any skill holds.
    switch (kSkills[index].cap) {
        case CapSource::None: return 0;
        case CapSource::Str: base = strength; break;
        case CapSource::Dex: base = dexterity; break;
        case CapSource::Mag: base = magic; break;
        case CapSource::Level: base = level; break;
        case CapSource::Vit: base = vitality; break;
        case CapSource::Int: base = intelligence; break;
    }
    return std::min(2 * base, int32_t{kMaxSkill});
}

std::string Player::skillName(uint32_t index) {
    return index <= kLastSkill ? kSkills[index].name : "Oops Skill";
}

std::string Player::skillCapText(uint32_t index) const {
    // Rows with empty capText give an empty string; otherwise the text reads like "(max 2*DEX
    // 60%)".
    if (index > kLastSkill || kSkills[index].capText[0] == '\0') {
        return "";
    }
    return kSkills[index].capText + std::to_string(skillCap(index)) + "%)";
}

// No weapon, or a weapon outside every id range, counts as Hand.
WeaponClass Player::getWeaponClass() const {
    const Weapon* weapon = wieldedWeapon();
    if (weapon == nullptr) {
        return WeaponClass::Hand;
    }
    const std::optional<WeaponGroup> group = groupOf(*weapon);
    return group ? classOf(*group) : WeaponClass::Hand;
}

double Player::getWeaponSkillRatio() const {
    const Weapon* weapon = wieldedWeapon();
    // A wielded weapon with no group scores 0, while no weapon at all uses the Hand skill; the
    // WeaponClass value is used directly as the skill index.
    if (weapon != nullptr && !groupOf(*weapon)) {
        return 0.0;
    }
    return skills[static_cast<size_t>(getWeaponClass())] * 0.01;
}

// A bow never counts, even at full Archery skill.
bool Player::isWeaponAboveFullSkill() const {
    return !isRangedAttacker() && getWeaponSkillRatio() > 0.999;
}

// Skill 100 gives a ratio of 1.0 and passes, while 99 gives 0.99 and fails; criticalAttacks must
// also be non-zero.
bool Player::canCriticalAttack() const {
    return getWeaponSkillRatio() > 0.999 && criticalAttacks != 0;
}

// A critical range adds 1 tile to the weapon's critical range (2.0 bare-handed) and a normal one
// adds half a tile to its range (1.5 bare-handed); getCriticalRange adds only half a tile.
double Player::getAttackRange(bool critical) const {
    const Weapon* weapon = wieldedWeapon();
    if (critical) {
        return weapon != nullptr ? weapon->getCriticalRange() + 1.0 : 2.0;
    }
    return weapon != nullptr ? weapon->getRange() + 0.5 : 1.5;
}

double Player::getCriticalRange() const {
    const Weapon* weapon = wieldedWeapon();
    return weapon != nullptr ? weapon->getCriticalRange() + 0.5 : 1.5;
}

double Player::getAttackDuration() const {
    const Weapon* weapon = wieldedWeapon();
    const int32_t speed = weapon != nullptr ? weapon->getSpeed() : 0;
    // Every 13 points of strength take one off the weapon's speed, held to 0..15. Example: speed
    // 10 and strength 26 give 8, so 8/15 of ATTACK_DURATION is added to it; before the frozen
    // factor the result lies between one and two ATTACK_DURATIONs.
    const int32_t a = std::clamp(speed - strength / 13, 0, 15);
    const double duration = a / 15.0 * ATTACK_DURATION + ATTACK_DURATION;
    return isFrozen() ? duration * FROZEN_FACTOR : duration;
}

bool Player::isRangedAttacker() const {
    return isGroup(wieldedWeapon(), WeaponGroup::Bow);
}

// With frozenAware false the unscaled duration is returned even for a frozen player.
double Player::getChargeDuration(bool frozenAware) const {
    return frozenAware && isFrozen() ? CHARGE_DURATION * FROZEN_FACTOR : CHARGE_DURATION;
}

double Player::getPickUpDuration(bool frozenAware) const {
    return frozenAware && isFrozen() ? kPickUpDuration * FROZEN_FACTOR : kPickUpDuration;
}

double Player::getCastFailDelay() const {
    return kCastFailDelay;
}

// Maps a spell id to its byte and bit: id 1 is byte 0 with mask 0x01, id 9 is byte 1 with mask
// 0x01 and id 120 is byte 14 with mask 0x80, so spells must hold at least 15 bytes.
bool Player::spellBit(uint32_t id, uint32_t& byteIndex, uint8_t& mask) {
    if (!validSpell(id)) {
        reportBadSpell(id);
        // A zero mask makes a caller that ignores the result change nothing and find nothing on
        // byte 0.
        byteIndex = 0;
        mask = 0;
        return false;
    }
    byteIndex = (id - 1) >> 3;
    mask = static_cast<uint8_t>(1U << ((id - 1) & 7));
    return true;
}

void Player::learnSpell(uint32_t id) {
    uint32_t byteIndex = 0;
    uint8_t mask = 0;
    if (spellBit(id, byteIndex, mask)) {
        spells[byteIndex] |= mask;
    }
}

void Player::forgetSpell(uint32_t id) {
    uint32_t byteIndex = 0;
    uint8_t mask = 0;
    if (spellBit(id, byteIndex, mask)) {
        spells[byteIndex] &= static_cast<uint8_t>(~mask);
    }
}

bool Player::knowsSpell(uint32_t id) const {
    // The learned bit is ignored for this spell, so learnSpell and forgetSpell have no effect on
    // whether it is known.
    if (id == kRevitalization) {
        const Weapon* weapon = wieldedWeapon();
        return weapon != nullptr && weapon->getWeaponId() >= kFirstRevitalizationWand &&
               weapon->getWeaponId() <= kLastRevitalizationWand;
    }
    uint32_t byteIndex = 0;
    uint8_t mask = 0;
    return spellBit(id, byteIndex, mask) && (spells[byteIndex] & mask) != 0;
}

// Goes through knowsSpell, so spell 112 counts only while one of its wands is wielded.
int32_t Player::knownSpellCount() const {
    int32_t n = 0;
    for (uint32_t id = 1; id <= kSpellIds; ++id) {
        n += knowsSpell(id) ? 1 : 0;
    }
    return n;
}

double Player::getManaSaving() const {
    double saving = 0.0;
    if (const Weapon* weapon = wieldedWeapon()) {
        for (const WandSaving& wand : kWandSavings) {
            if (wand.weaponId == weapon->getWeaponId()) {
                saving = wand.saving;
            }
        }
    }
    // The bonus adds 0.05 with or without a wand: wand 6004 plus the bonus gives 0.35.
    return hasBits(bonusFlags, kManaSavingBonusBits) ? saving + 0.05 : saving;
}

uint16_t Player::spellManaCost(uint32_t id) const {
    const auto base = static_cast<uint16_t>(Spell(static_cast<int32_t>(id)).getManaCost());
    // Rounds up: a base cost of 15 with a 0.10 saving is 13.5, so the spell costs 14.
    return static_cast<uint16_t>(std::ceil(base * (1.0 - getManaSaving())));
}

// Builds a raw score m from the Magic skill times the circle's factor, adjusts it for intelligence
// and level, scales it by hindrance, adds weapon and bonus extras, then holds the result to
// 0.01..1.
double Player::castProbability(int32_t circle, double hindrance) const {
    const int32_t c = std::clamp(circle, 1, 10);
    const double extraInt = static_cast<double>(intelligence) - 10.0;
    double m = skills[static_cast<size_t>(Skill::Magic)] * 0.01 * kCircleFactor[c];
    // Intelligence above 10 helps circles 1 to 4 and intelligence below 10 hurts them, with less
    // weight at higher circles; circles 5 to 10 count only intelligence above 50.
    if (c == 1) {
        m += extraInt * 0.01;
    } else if (c <= 3) {
        m += extraInt * 0.005;
    } else if (c == 4) {
        m += extraInt * 0.0025;
    } else if (intelligence > 50) {
        m += (intelligence - 50) * 0.01;
    }
    const int32_t tens = level / 10;
    // Below the circle's decade the penalty shrinks with the level reached within the decade;
    // above it, each extra decade adds 0.05. Example: circle 5, Magic 40, INT 60 and level 30 give
    // m = 0.4 + 0.1 = 0.5; d is 2, so m drops by 0.2 to 0.3.
    if (tens < c) {
        const int32_t d = c - tens;
        m -= d * kCirclePenalty[c] * (1.0 - (level % 10) / (10.0 * d));
    } else if (tens > c) {
        m += (tens - c) * 0.05;
    }
    // A hindrance of 1 keeps 70% of m, so the example above gives 0.21.
    double p = (1.0 - hindrance * 0.3) * m;
    const Weapon* weapon = wieldedWeapon();
    // A Special-prefix weapon adds its prefix value as percentage points.
    if (weapon != nullptr && weapon->getPrefixKind() == static_cast<int32_t>(WeaponPrefix::Special)) {
        p += weapon->getPrefixValue() * 0.01;
    }
    if (hasBits(bonusFlags, kCastingBonusBits)) {
        p += 0.11;
    }
    // A rain level that is not a number (or endless rain on no skill) makes p
    // not a number: the floor holds then too.
    return !(p >= 0.01) ? 0.01 : std::min(p, 1.0);
}

double Player::castProbabilityForRequirement(int32_t requirement, double hindrance) const {
    // Maps a requirement to a circle by twelves, rounded up: 30 gives 2.5, so circle 3; a
    // requirement of 0 or less reaches circle 1 through the clamp.
    const auto circle = static_cast<int32_t>(std::ceil(requirement / 12.0));
    return castProbability(std::clamp(circle, 1, 10), hindrance);
}

namespace {

// Spells are cast with the bare hand or a wand only.
bool weaponAllowsCasting(const Weapon* weapon) {
    // The bare-hand weapon id counts the same as wielding nothing.
    return weapon == nullptr || weapon->getWeaponId() == kBareHandWeaponId ||
           isGroup(weapon, WeaponGroup::Wand);
}

}  // namespace

bool Player::canCast(uint32_t id) const {
    // The spell table is read only for real spell ids.
    if (!validSpell(id)) {
        return false;
    }
    const Spell spell(static_cast<int32_t>(id));
    // All six conditions must hold; the mana cost compared here already includes wand and bonus
    // savings.
    return intelligence >= spell.getMinInt() && spell.isUsed() && knowsSpell(id) &&
           getMp() >= spellManaCost(id) && wornShield() == nullptr &&
           weaponAllowsCasting(wieldedWeapon());
}

// Returns the first blocking reason among intelligence, mana, shield and weapon, or an empty
// string; it does not check whether the spell is known or used, and for an invalid id it skips the
// intelligence and mana checks.
std::string Player::castCheck(uint32_t id) const {
    if (validSpell(id)) {
        const Spell spell(static_cast<int32_t>(id));
        if (intelligence < spell.getMinInt()) {
            return "intelligence not high enough";
        }
        if (getMp() < spellManaCost(id)) {
            return "insufficient MP";
        }
    }
    if (wornShield() != nullptr) {
        return "cannot cast with shield equipped (CTRL+U to unequip shield)";
    }
    if (!weaponAllowsCasting(wieldedWeapon())) {
        return "cannot cast when wielding a weapon";
    }
    return "";
}
