/*
 * Models one armor piece as an Item. Its table entry, found by armorId, supplies the base defense,
 * absorptions, endurance, weight, price and colour, and the piece's own prefix, stat, upgrade
 * level, dye and endurance modify them. Prefix and stat are stored as a kind and a level; the free
 * functions convert between levels and values through rule tables indexed by kind. Derived values
 * are computed on each call, and saturatingCast clamps them to their types. Under a Durability
 * prefix, endurance above the table maximum strengthens defense, shield absorption and magic
 * resistance.
 */
#include "world/armor.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "world/armor_info.h"
#include "world/attribute_levels.h"
#include "world/dye.h"
#include "world/item_info.h"
#include "world/saturating_cast.h"

namespace {

// The pieces that can be dyed: clothing without metal.
constexpr int32_t kDyeableIds[] = {2, 3, 4, 5, 2001, 2002, 2003, 5001, 5002, 6001};
// Xiyra Plate Mail and Xiyra Shield give a special skill of a minute.
constexpr int32_t kSpecialSkillIds[] = {18, 4010};
constexpr int32_t kSpecialSkillSeconds = 60;
// Caps physical absorption at 80 percent, however the shield bonus and the stat add up.
constexpr double kAbsorptionCap = 0.8;

// Index = ArmorPrefix: none, Light, Strong, ManaConverting, Critical, Durability.
constexpr LevelRule kPrefixRules[] = {
    LevelRule::None,  LevelRule::Percent7, LevelRule::Percent7,
    LevelRule::UpTo5, LevelRule::UpTo5,    LevelRule::Durability,
};
// Index = ArmorStat: the absorptions in 3-percent steps, the rest in 7s.
constexpr LevelRule kStatRules[] = {
    LevelRule::None,     LevelRule::Percent7, LevelRule::Percent7, LevelRule::Percent7,
    LevelRule::Percent7, LevelRule::Percent7, LevelRule::Percent7, LevelRule::Percent3,
    LevelRule::Percent3, LevelRule::Percent7,
};
// A Durability piece looks worn: its tint is darkened by this factor.
constexpr float kDurabilityTint = 0.8f;

}  // namespace

float armorPrefixValue(int32_t kind, uint8_t level) {
    return valueOfLevel(ruleOf(kPrefixRules, kind), level);
}

float armorStatValue(int32_t kind, uint8_t level) {
    return valueOfLevel(ruleOf(kStatRules, kind), level);
}

uint8_t armorPrefixLevel(int32_t kind, float value) {
    return levelOfValue(ruleOf(kPrefixRules, kind), value);
}

uint8_t armorStatLevel(int32_t kind, float value) {
    return levelOfValue(ruleOf(kStatRules, kind), value);
}

bool isArmorId(int32_t id) { return armorIdRangeOf(id).has_value(); }

bool isRealArmorId(int32_t id) {
    // An id equal to the first id of any range is not real; every other id passes, whether it is
    // armor or not.
    return std::none_of(kArmorIdRanges.begin(), kArmorIdRanges.end(),
                        [id](const ArmorIdRange& range) { return range.first == id; });
}

Armor::Armor() {
    itemId = kArmorItemId;
    // Endurance starts at the maximum for the default armorId; the id constructor then sets it
    // again for its own id.
    endurance = saturatingCast<uint16_t>(getMaxEndurance());
}

Armor::Armor(int32_t id) : Armor() {
    // An unknown id is reported, and the default armorId is kept.
    if (isArmorId(id)) {
        armorId = id;
    } else {
        std::cerr << "error initializing armor " << id << '\n';
    }
    // The table maximum, without any prefix bonus.
    endurance = saturatingCast<uint16_t>(getInfo().maxEndurance);
}

// ok receives load's result; the default construction runs before the load.
Armor::Armor(BinaryData& record, bool& ok) : Armor() { ok = Armor::load(record); }

bool Armor::sameKind(const Item* other) const {
    const auto* piece = dynamic_cast<const Armor*>(other);
    // Every piece field takes part, endurance included, so two pieces that differ only in wear are
    // different kinds.
    return piece != nullptr && itemId == piece->itemId && endurance == piece->endurance &&
           femaleVersion == piece->femaleVersion && prefixKind == piece->prefixKind &&
           prefixLevel == piece->prefixLevel && statKind == piece->statKind &&
           statLevel == piece->statLevel && armorId == piece->armorId &&
           dyeRed == piece->dyeRed && dyeGreen == piece->dyeGreen && dyeBlue == piece->dyeBlue &&
           upgradeLevel == piece->upgradeLevel;
}

bool Armor::equals(const Item* other) const {
    // Armor::sameKind is called non-virtually, so an override in a subclass does not change
    // equality here.
    return other != nullptr && sameBaseFields(*other) && Armor::sameKind(other);
}

std::unique_ptr<Item> Armor::clone() const { return std::make_unique<Armor>(*this); }

// Armor never stacks: any count is stored as 1.
void Armor::setCount(uint64_t) { count = 1; }

const ArmorInfo& Armor::getInfo() const { return getArmorInfo(armorId); }

EquipSlot Armor::getSlot() const {
    const std::optional<ArmorIdRange> range = armorIdRangeOf(armorId);
    if (!range) {
        // An id in no range falls back to Feet.
        return EquipSlot::Feet;
    }
    // Slots follow the groups in order, one past each: group 0 maps to slot 1.
    return static_cast<EquipSlot>(static_cast<uint8_t>(range->group) + 1);
}

bool Armor::isGenderSpecific() const {
    const EquipSlot slot = getSlot();
    return slot != EquipSlot::Shield && slot != EquipSlot::Feet && slot != EquipSlot::Cape;
}

bool Armor::isShield() const {
    const std::optional<ArmorIdRange> range = armorIdRangeOf(armorId);
    return range && range->group == ArmorGroup::Shield;
}

float Armor::getPrefixValue() const { return armorPrefixValue(prefixKind, prefixLevel); }

float Armor::getStatValue() const { return armorStatValue(statKind, statLevel); }

void Armor::setPrefix(int32_t kind, float prefixValue) {
    // A kind past the last prefix leaves the piece unchanged.
    if (kind > kLastArmorPrefix) {
        return;
    }
    prefixKind = kind;
    prefixLevel = armorPrefixLevel(kind, prefixValue);
    // Stored again, the endurance is capped at the new maximum.
    setEndurance(endurance);
}

void Armor::setStat(int32_t kind, float statValue) {
    if (kind > kLastArmorStat) {
        return;
    }
    statKind = kind;
    statLevel = armorStatLevel(kind, statValue);
}

void Armor::setDyeColor(uint8_t red, uint8_t green, uint8_t blue) {
    dyeRed = red;
    dyeGreen = green;
    dyeBlue = blue;
}

// The table channel times dye/255: 255 keeps the table colour and 128 about halves it.
double Armor::getRed() const { return colorChannel(getInfo().color, 0) * (dyeRed / 255.0); }

double Armor::getGreen() const { return colorChannel(getInfo().color, 1) * (dyeGreen / 255.0); }

double Armor::getBlue() const { return colorChannel(getInfo().color, 2) * (dyeBlue / 255.0); }

uint32_t Armor::getMaxEndurance() const {
    const double base = getInfo().maxEndurance;
    const double v = getPrefixValue();
    switch (prefix()) {
        case ArmorPrefix::Strong:
            // Strong raises the maximum by v percent: base 400 with v 14 gives 400 + 56 = 456.
            return saturatingCast<uint32_t>(base * v * 0.01 + base);
        case ArmorPrefix::Durability:
            // Durability sets the maximum to v percent of the base: v 150 on base 400 gives 600.
            return saturatingCast<uint32_t>(v * base * 0.01);
        default:
            return saturatingCast<uint32_t>(base);
    }
}

int32_t Armor::durabilityExcess() const {
    const int32_t base = getInfo().maxEndurance;
    // No excess without Durability, with a table maximum of zero or less (which also keeps the
    // divisions below off zero), or while endurance is at or under the table maximum.
    if (prefix() != ArmorPrefix::Durability || base <= 0 || endurance <= base) {
        return 0;
    }
    return endurance - base;
}

int Armor::getDefense() const {
    const ArmorInfo& info = getInfo();
    double d = info.defense;
    const int32_t excess = durabilityExcess();
    if (excess > 0) {
        // Each full table maximum of excess adds 10 percent: defense 50, maximum 400 and excess
        // 200 give trunc(50 × 1.05) = 52.
        d = std::trunc(d * (1.0 + static_cast<double>(excess) / info.maxEndurance * 0.1));
    }
    if (stat() == ArmorStat::DefenseRatio) {
        d = std::trunc(d + getStatValue());
    }
    // Each upgrade level adds one point of defense after the truncations.
    return saturatingCast<int>(d + upgradeLevel);
}

double Armor::getAbsorption() const {
    const ArmorInfo& info = getInfo();
    double a = info.absorption * 0.01;
    const int32_t excess = durabilityExcess();
    if (isShield() && excess > 0) {
        // Only shields get the excess bonus on physical absorption.
        a *= static_cast<double>(excess) / info.maxEndurance * 0.1 + 1.0;
    }
    if (stat() == ArmorStat::PhysicalAbsorption) {
        a += 0.01 * getStatValue();
    }
    return std::min(a, kAbsorptionCap);
}

double Armor::getMagicAbsorption() const {
    double a = getInfo().magicAbsorption * 0.01;
    if (stat() == ArmorStat::MagicalAbsorption) {
        a += getStatValue() * 0.01;
    }
    // Magic absorption has no cap and no excess bonus.
    return a;
}

int Armor::getMagicResistance() const {
    int r = stat() == ArmorStat::MagicResistance ? saturatingCast<int>(getStatValue()) : 0;
    const int32_t excess = durabilityExcess();
    if (excess > 0) {
        // The excess counts in whole tenths of the table maximum, a part of
        // a tenth as a whole one.
        const double tenths = std::ceil(excess * 10.0 / getInfo().maxEndurance);
        // Resistance 20 with excess 50 on maximum 400 gives ceil(1.25) = 2 tenths, so 20 × 1.2 =
        // 24; without the MagicResistance stat, r stays 0.
        r = saturatingCast<int>(r * (tenths * 0.1 + 1.0));
    }
    return r;
}

double Armor::getExperienceBonus() const {
    return stat() == ArmorStat::Experience ? getStatValue() * 0.01 : 0.0;
}

int32_t Armor::getPrice() const {
    const uint32_t maximum = getMaxEndurance();
    // A zero maximum prices the piece at 0 instead of dividing by zero.
    const double ratio = maximum == 0 ? 0.0 : static_cast<double>(endurance) / maximum;
    const double level = prefixLevel;
    double m = 1.0;
    switch (prefix()) {
        case ArmorPrefix::Light:
            // Light at level 2 gives 2 × 0.3 + 0.6 + 1.0 = 2.2.
            m = level * 0.3 + 0.6 + 1.0;
            break;
        case ArmorPrefix::Strong:
            m = level * 0.1 + 0.6 + 1.0;
            break;
        case ArmorPrefix::ManaConverting:
            m = level * 0.1 + 1.6 + 1.0;
            break;
        case ArmorPrefix::Critical:
            m = level * 0.1 + 1.2 + 1.0;
            break;
        default:
            break;
    }
    const double s = statLevel;
    switch (stat()) {
        case ArmorStat::PoisonResistance:
            // Stat factors are added to the prefix multiplier, not multiplied with it.
            m += s * 0.1 + 0.6;
            break;
        case ArmorStat::DefenseRatio:
        case ArmorStat::MagicResistance:
            m += s * 0.3 + 0.8;
            break;
        case ArmorStat::HealthRecovery:
        case ArmorStat::ManaRecovery:
            m += s * 0.3 + 1.2;
            break;
        case ArmorStat::StaminaRecovery:
            m += s * 0.5 + 0.3;
            break;
        case ArmorStat::PhysicalAbsorption:
        case ArmorStat::MagicalAbsorption:
            m += s * 0.4 + 1.6;
            break;
        case ArmorStat::Experience:
            m += s * 0.8 + 1.6;
            break;
        case ArmorStat::None:
            break;
    }
    // No prefix, no stat, upgrade 3, half endurance and table price 1000 give 1 × 0.5 × 1.3 × 1000
    // = 650.
    m = 0.1 * upgradeLevel + m;
    return saturatingCast<int32_t>(static_cast<double>(getCount()) * ratio * m * getInfo().price);
}

double Armor::getPricePerUnit() const { return getPrice(); }

double Armor::getRepairPrice() const {
    // Repair ignores wear: half the table price, plus 10 percent per upgrade level.
    return (1.0 + 0.1 * upgradeLevel) * (getInfo().price * 0.5);
}

double Armor::getWeight() const {
    const double w = getInfo().weight;
    if (prefix() != ArmorPrefix::Light) {
        return w;
    }
    // Light removes 7 percent per level, at least 7 and at most 91: weight 20 at level 3 gives 20
    // − 4.2 = 15.8.
    const float p = std::clamp(7.0f * static_cast<float>(prefixLevel), 7.0f, 91.0f);
    return w - p * w * 0.01;
}

bool Armor::isDyeable() const {
    return std::find(std::begin(kDyeableIds), std::end(kDyeableIds), armorId) !=
           std::end(kDyeableIds);
}

// White dye (255, 255, 255) counts as undyed.
bool Armor::isDyed() const { return dyeRed != 255 || dyeGreen != 255 || dyeBlue != 255; }

void Armor::dye(int32_t dyeItemId) {
    const std::optional<DyeBytes> colour = dyeOfItem(dyeItemId);
    if (!colour) {
        // An item that is no dye is reported, and the colour is left unchanged.
        std::cerr << "error dyeing with " << dyeItemId << '\n';
        return;
    }
    setDyeColor(colour->red, colour->green, colour->blue);
}

bool Armor::isEquippable() const { return true; }

bool Armor::hasSpecialSkill() const {
    return std::find(std::begin(kSpecialSkillIds), std::end(kSpecialSkillIds), armorId) !=
           std::end(kSpecialSkillIds);
}

int32_t Armor::getSpecialSkillSeconds() const {
    return hasSpecialSkill() ? kSpecialSkillSeconds : 0;
}

void Armor::getTint(float& red, float& green, float& blue) const {
    const uint32_t color = getInfo().color;
    red = static_cast<float>(dyeRed / 255.0 * colorChannel(color, 0));
    green = static_cast<float>(dyeGreen / 255.0 * colorChannel(color, 1));
    blue = static_cast<float>(dyeBlue / 255.0 * colorChannel(color, 2));
    // The same products as getRed, getGreen and getBlue, darkened only under Durability.
    if (prefix() == ArmorPrefix::Durability) {
        red *= kDurabilityTint;
        green *= kDurabilityTint;
        blue *= kDurabilityTint;
    }
}
