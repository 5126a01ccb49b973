/*
 * Describes one weapon item: its base figures come from the per-id weapon table through getInfo.
 * These figures are then adjusted by a prefix (kind and level), a stat (kind and level) and
 * upgradeLevel. Prefix and stat values convert to stored levels and back through the per-kind
 * rules in kPrefixRules and kStatRules. Speed, dice, weight, endurance, price and tint are all
 * derived on demand from those levels and the table row, so changing the prefix or stat changes
 * them at once. Only endurance is stored, and setPrefix re-stores it so it stays within the new
 * maximum.
 */
#include "world/weapon.h"

#include <algorithm>
#include <iostream>

#include "world/attribute_levels.h"
#include "world/item_info.h"
#include "world/saturating_cast.h"
#include "world/weapon_info.h"

namespace {

// Pairs a weapon id with the seconds of its special skill; getSpecialSkillSeconds scans the pairs
// linearly.
struct SpecialSkill {
    int32_t weaponId;
    int32_t seconds;
};

// Iferag Blade, Sword of Stone, Ensanguined Blade, Rapier and Axe.
constexpr SpecialSkill kSpecialSkills[] = {
    {1038, 60}, {1039, 45}, {1046, 50}, {2011, 60}, {3024, 45},
};

// Multiplied into the red, green and blue channels of the table colour by getTint.
struct TintFactors {
    float red;
    float green;
    float blue;
};

// Prefix kinds 0..10; kinds outside show the plain colour.
constexpr TintFactors kTintFactors[] = {
    {1.0f, 1.0f, 1.0f},       {0.8f, 0.8f, 0.8f},       {0.8f, 0.8f, 0.8f},
    {0.8f, 0.8f, 0.8f},       {0.741f, 0.557f, 0.227f}, {0.549f, 0.725f, 0.565f},
    {0.388f, 0.427f, 0.647f}, {0.91f, 0.588f, 0.902f},  {2.0f, 2.0f, 2.0f},
    {1.2f, 0.62f, 0.236f},    {0.6f, 0.6f, 0.6f},
};

// Index = WeaponPrefix: none, Light, Agile, Strong, Critical, Poisonous,
// Sharp, Ancient, Righteous, Special, Durability.
constexpr LevelRule kPrefixRules[] = {
    LevelRule::None,     LevelRule::Percent7, LevelRule::Fixed,    LevelRule::Percent7,
    LevelRule::OddValue, LevelRule::Percent5, LevelRule::None,     LevelRule::Percent7,
    LevelRule::None,     LevelRule::Percent3, LevelRule::Durability,
};
// Index = WeaponStat: none, HitRatio, RepeatedDamage, Experience, GoldBonus.
constexpr LevelRule kStatRules[] = {
    LevelRule::None, LevelRule::Percent7, LevelRule::UpTo7, LevelRule::Percent7,
    LevelRule::Percent7,
};

// Gives nullopt for an id that lies in no weapon id range.
std::optional<WeaponGroup> groupOf(int32_t weaponId) {
    const std::optional<WeaponIdRange> range = weaponIdRangeOf(weaponId);
    return range ? std::optional(range->group) : std::nullopt;
}

}  // namespace

// Looks up the level rule for the kind, then turns the stored level into a value.
float weaponPrefixValue(int32_t kind, uint8_t level) {
    return valueOfLevel(ruleOf(kPrefixRules, kind), level);
}

float weaponStatValue(int32_t kind, uint8_t level) {
    return valueOfLevel(ruleOf(kStatRules, kind), level);
}

// The inverse: a value becomes the level that is stored.
uint8_t weaponPrefixLevel(int32_t kind, float value) {
    return levelOfValue(ruleOf(kPrefixRules, kind), value);
}

uint8_t weaponStatLevel(int32_t kind, float value) {
    return levelOfValue(ruleOf(kStatRules, kind), value);
}

// The bare-hand id never counts as a weapon id, whichever range holds it.
bool isWeaponId(int32_t id) { return id != kBareHandWeaponId && weaponIdRangeOf(id); }

// Endurance starts at the maximum for the default weaponId.
Weapon::Weapon() {
    itemId = kWeaponItemId;
    endurance = saturatingCast<uint16_t>(getMaxEndurance());
}

// An unknown id is reported and the default weaponId is kept. Endurance is then set to the table
// maximum, not getMaxEndurance().
Weapon::Weapon(int32_t id) : Weapon() {
    if (weaponIdRangeOf(id)) {
        weaponId = id;
    } else {
        std::cerr << "error initializing weapon " << id << '\n';
    }
    endurance = getInfo().maxEndurance;
}

// A non-weapon makes the cast null, so the result is false.
bool Weapon::sameKind(const Item* other) const {
    const auto* weapon = dynamic_cast<const Weapon*>(other);
    return weapon != nullptr && itemId == weapon->itemId && endurance == weapon->endurance &&
           weaponId == weapon->weaponId && prefixKind == weapon->prefixKind &&
           prefixLevel == weapon->prefixLevel && statKind == weapon->statKind &&
           statLevel == weapon->statLevel && upgradeLevel == weapon->upgradeLevel;
}

bool Weapon::equals(const Item* other) const {
    // The call is qualified so that it always runs this class's field comparison, not an
    // override's.
    return other != nullptr && sameBaseFields(*other) && Weapon::sameKind(other);
}

std::unique_ptr<Item> Weapon::clone() const { return std::make_unique<Weapon>(*this); }

// Weapons do not stack: the count is 1 whatever is asked.
void Weapon::setCount(uint64_t) { count = 1; }

const WeaponInfo& Weapon::getInfo() const { return getWeaponInfo(weaponId); }

float Weapon::getPrefixValue() const { return weaponPrefixValue(prefixKind, prefixLevel); }

float Weapon::getStatValue() const { return weaponStatValue(statKind, statLevel); }

void Weapon::setPrefix(int32_t kind, float prefixValue) {
    if (kind > kLastWeaponPrefix) {
        return;
    }
    prefixKind = kind;
    prefixLevel = weaponPrefixLevel(kind, prefixValue);
    // Stored again, the endurance is capped at the new maximum.
    setEndurance(endurance);
}

// Unlike setPrefix, endurance is not re-stored, because getMaxEndurance depends only on the
// prefix.
void Weapon::setStat(int32_t kind, float statValue) {
    if (kind > kLastWeaponStat) {
        return;
    }
    statKind = kind;
    statLevel = weaponStatLevel(kind, statValue);
}

int Weapon::getSpeed() const {
    const int speed = getInfo().speed;
    // Agile lowers speed by one, and the speed > 0 test stops it going below zero.
    return prefix() == WeaponPrefix::Agile && speed > 0 ? speed - 1 : speed;
}

int Weapon::getMinLevel() const { return getInfo().minLevel; }

int Weapon::getMinIntelligence() const { return getInfo().intRequired; }

int Weapon::getSmallDiceCount() const { return getInfo().smallDiceCount; }

int Weapon::getLargeDiceCount() const { return getInfo().largeDiceCount; }

// Sharp adds one side and Ancient adds two, to both the small and the large dice.
int Weapon::extraDiceSides() const {
    switch (prefix()) {
        case WeaponPrefix::Sharp:
            return 1;
        case WeaponPrefix::Ancient:
            return 2;
        default:
            return 0;
    }
}

int Weapon::getSmallDiceSides() const { return getInfo().smallDiceSides + extraDiceSides(); }

int Weapon::getLargeDiceSides() const { return getInfo().largeDiceSides + extraDiceSides(); }

int Weapon::getRange() const { return getInfo().range; }

int Weapon::getCriticalRange() const {
    // An id with no group falls to BareHand and so gets 2; a bow's critical range equals its
    // range.
    switch (groupOf(weaponId).value_or(WeaponGroup::BareHand)) {
        case WeaponGroup::LongSword:
            return 3;
        case WeaponGroup::Fencing:
            return 4;
        case WeaponGroup::Bow:
            return getRange();
        default:
            return 2;
    }
}

bool Weapon::isTwoHanded() const { return getInfo().hands > 1; }

int Weapon::getDamageBonus() const { return getInfo().damageBonus + upgradeLevel; }

// Only the HitRatio stat adds its value; the sum is clamped into int's range.
int Weapon::getHitRatio() const {
    double ratio = getInfo().hitRatio;
    if (stat() == WeaponStat::HitRatio) {
        ratio += getStatValue();
    }
    return saturatingCast<int>(ratio);
}

// 0 unless the stat is RepeatedDamage; otherwise n is capped at statLevel, itself held in 1..7.
// For example, n 5 with level 3 gives 3, and level 0 caps at 1.
uint64_t Weapon::clampAttributeLevel(uint64_t n) const {
    if (stat() != WeaponStat::RepeatedDamage) {
        return 0;
    }
    return std::min<uint64_t>(n, std::clamp<uint8_t>(statLevel, 1, 7));
}

double Weapon::getWeight() const {
    const double weight = getInfo().weight;
    // Light cuts the weight by its value in percent: a value of 14 gives weight × 0.86.
    return prefix() == WeaponPrefix::Light ? weight * (1.0 - getPrefixValue() * 0.01) : weight;
}

// Strong and Ancient raise the base by their value in percent. Durability takes level percent of
// the base: base 1000 at level 150 gives 1500, and level 0 counts as 1, giving 10.
uint32_t Weapon::getMaxEndurance() const {
    const double base = getInfo().maxEndurance;
    switch (prefix()) {
        case WeaponPrefix::Strong:
        case WeaponPrefix::Ancient:
            return saturatingCast<uint32_t>((getPrefixValue() * 0.01 + 1.0) * base);
        case WeaponPrefix::Durability:
            return saturatingCast<uint32_t>(base * std::max<uint8_t>(prefixLevel, 1) * 0.01);
        default:
            return saturatingCast<uint32_t>(base);
    }
}

// The prefix sets the multiplier m, the stat and upgradeLevel add to it, and then count, endurance
// fraction and table price scale it. Critical level 3 gives m = 2.6, HitRatio level 2 adds 1.0,
// and upgrade 2 adds 0.2, so m = 3.8. At full endurance with count 1 and price 100, the result is
// 380.
int32_t Weapon::getPrice() const {
    const double level = prefixLevel;
    double m = 1.0;
    switch (prefix()) {
        case WeaponPrefix::Light:
        case WeaponPrefix::Strong:
            m = 1.0 + 0.6 + 0.1 * level;
            break;
        case WeaponPrefix::Agile:
            m = 1.6;
            break;
        case WeaponPrefix::Critical:
            m = 1.0 + 1.0 + 0.2 * level;
            break;
        case WeaponPrefix::Poisonous:
            m = 1.0 + 0.8 + 0.02 * level;
            break;
        case WeaponPrefix::Sharp:
            m = 2.8;
            break;
        case WeaponPrefix::Ancient:
            m = 1.0 + 5.0 + 0.32 * level;
            break;
        case WeaponPrefix::Righteous:
            m = 4.6;
            break;
        case WeaponPrefix::Special:
            m = 1.0 + 0.3 + 0.2 * level;
            break;
        default:
            break;
    }
    const double s = statLevel;
    switch (stat()) {
        case WeaponStat::HitRatio:
            m += 0.8 + 0.1 * s;
            break;
        case WeaponStat::RepeatedDamage:
            m += 1.0 + 0.3 * s;
            break;
        case WeaponStat::Experience:
            m += 0.6 + 0.1 * s;
            break;
        case WeaponStat::GoldBonus:
            m += 0.4 + 0.1 * s;
            break;
        case WeaponStat::None:
            break;
    }
    m += 0.1 * upgradeLevel;
    const uint32_t maximum = getMaxEndurance();
    // A maximum of 0 gives price 0 instead of dividing by zero.
    const double ratio = maximum == 0 ? 0.0 : static_cast<double>(endurance) / maximum;
    return saturatingCast<int32_t>(static_cast<double>(getCount()) * ratio * m *
                                   getInfo().price);
}

double Weapon::getPricePerUnit() const { return getPrice(); }

// Half the table price scaled by upgradeLevel; prefix, stat and endurance play no part.
double Weapon::getRepairPrice() const {
    return (1.0 + 0.1 * upgradeLevel) * (getInfo().price * 0.5);
}

bool Weapon::isEquippable() const { return true; }

bool Weapon::hasSpecialSkill() const { return getSpecialSkillSeconds() != 0; }

// An id missing from kSpecialSkills gives 0, which makes hasSpecialSkill false.
int32_t Weapon::getSpecialSkillSeconds() const {
    for (const SpecialSkill& skill : kSpecialSkills) {
        if (skill.weaponId == weaponId) {
            return skill.seconds;
        }
    }
    return 0;
}

void Weapon::getTint(float& red, float& green, float& blue) const {
    // A prefix kind outside 0..kLastWeaponPrefix uses row 0, whose factors are all 1.
    const bool known = prefixKind >= 0 && prefixKind <= kLastWeaponPrefix;
    const TintFactors& f = kTintFactors[known ? static_cast<size_t>(prefixKind) : 0];
    const uint32_t color = getInfo().color;
    red = static_cast<float>(f.red * colorChannel(color, 0));
    green = static_cast<float>(f.green * colorChannel(color, 1));
    blue = static_cast<float>(f.blue * colorChannel(color, 2));
}
