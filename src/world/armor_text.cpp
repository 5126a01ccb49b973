#include <cmath>
#include <string>

#include "core/utilities.h"
#include "world/armor.h"
#include "world/armor_info.h"
#include "world/saturating_cast.h"

namespace {

// Per attribute kind: the word before the name, the display form of the
// value and the description line. Index = kind; kind 0 shows nothing.
struct PrefixText {
    const char* word;         // before the name
    const char* valueSuffix;  // after the value in the display name
    const char* line;         // after "\n" and the value with "%"
};

constexpr PrefixText kPrefixTexts[] = {
    {"", "", ""},
    {"Light ", "% ", " Light"},
    {"Strong ", "% ", " Strong"},
    {"Mana Converting ", "% ", " Damage Converted to Mana"},
    {"Critical ", " ", " Critical Increase Chance"},
};

struct StatText {
    const char* tag;        // " PR " .. in the display name, before the value
    const char* tagSuffix;  // after the value in the display name
    const char* line;       // after "\n+" and the value in the description
};

constexpr StatText kStatTexts[] = {
    {"", "", ""},
    {" PR ", "%", "% Poison Resistance"},
    {" DR ", "", " Defense Ratio"},
    {" MR ", "%", " Magic Resistance"},
    {" HP ", "%", "% Health Recovery"},
    {" MP ", "%", "% Mana Recovery"},
    {" SP ", "%", "% Stamina Recovery"},
    {" PA ", "%", "% Physical Absorption"},
    {" MA ", "%", "% Magical Absorption"},
    {" EXP ", "%", "% Experience"},
};

// Kinds that carry a word before the name (none and Durability do not).
bool hasPrefixText(int32_t kind) { return kind >= 1 && kind <= 4; }

bool hasStatText(int32_t kind) { return kind >= 1 && kind <= kLastArmorStat; }

std::string wholeNumber(float value) { return fixedText(value, 0); }

// The requirement lines show only values above 10.
void addRequirement(std::string& text, const char* label, int value) {
    if (value > 10) {
        text += label + std::to_string(value);
    }
}

}  // namespace

std::string Armor::nameAfterPrefix() const {
    std::string name(getInfo().name);
    if (upgradeLevel != 0) {
        name += "+" + std::to_string(upgradeLevel);
    }
    if (prefix() == ArmorPrefix::Durability) {
        name += " (" + std::to_string(std::max<uint8_t>(prefixLevel, 1)) + "%)";
    }
    if (isGenderSpecific()) {
        name += femaleVersion != 0 ? " (W)" : " (M)";
    }
    return name;
}

std::string Armor::getName() const {
    const char* word = hasPrefixText(prefixKind) ? kPrefixTexts[prefixKind].word : "";
    return word + nameAfterPrefix();
}

std::string Armor::getDisplayName() const {
    std::string text;
    if (hasPrefixText(prefixKind)) {
        const PrefixText& p = kPrefixTexts[prefixKind];
        text = p.word + wholeNumber(getPrefixValue()) + p.valueSuffix;
    }
    text += nameAfterPrefix();
    if (hasStatText(statKind)) {
        const StatText& s = kStatTexts[statKind];
        text += s.tag + wholeNumber(getStatValue()) + s.tagSuffix;
    }
    return text;
}

std::string Armor::getDescription() const {
    const ArmorInfo& info = getInfo();
    std::string text = getName();
    if (hasPrefixText(prefixKind)) {
        text += "\n" + wholeNumber(getPrefixValue()) + "%" + kPrefixTexts[prefixKind].line;
    }
    if (hasStatText(statKind)) {
        text += "\n+" + wholeNumber(getStatValue()) + kStatTexts[statKind].line;
    }
    if (info.minLevel != 0) {
        text += "\nAvailable for level " + std::to_string(info.minLevel);
    }
    const double weight = getWeight();
    if (weight > 10.0) {
        text += "\nAvailable for STR " + std::to_string(saturatingCast<int>(weight));
    }
    addRequirement(text, "\nAvailable for DEX ", info.dexRequired);
    addRequirement(text, "\nAvailable for VIT ", info.vitRequired);
    addRequirement(text, "\nAvailable for INT ", info.intRequired);
    addRequirement(text, "\nAvailable for MAG ", info.magRequired);
    addRequirement(text, "\nAvailable for CHR ", info.chrRequired);
    const int defense = isShield() ? saturatingCast<int>(getAbsorption() * 100.0) : getDefense();
    text += "\nDefense: " + std::to_string(defense);
    text += "\nEndurance: " + std::to_string(endurance) + "/" + std::to_string(getMaxEndurance());
    if (durabilityExcess() > 0) {
        text += "\n+Defense when endurance > " + std::to_string(info.maxEndurance);
    }
    if (armorId == 6002) {
        text += "\nDamage greatly increased\nLost on death, logout, or map change";
    } else if (armorId == 6003 || armorId == 6004) {
        text += "\nDamage increased";
    }
    return text;
}
