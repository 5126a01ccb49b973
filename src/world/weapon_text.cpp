/*
 * Builds a weapon's three texts from string tables indexed by prefix kind and stat kind. getName
 * puts the prefix word before plainName. getDisplayName adds the prefix value and a stat tag.
 * getDescription assembles a multi-line text: the name, the id line, attribute lines,
 * requirements, speed and endurance. Kinds outside 0..10 and 0..4 fail knownPrefix and knownStat,
 * so they add no table text and never index past a table. Values print through fixedText with 0
 * digits.
 */
#include <string>

#include "core/utilities.h"
#include "world/saturating_cast.h"
#include "world/weapon.h"
#include "world/weapon_info.h"

namespace {

// Per prefix kind 0..10: the word before the name, the display form of the
// value (null: no value shown) and the description line around the value.
struct PrefixText {
    const char* word;
    const char* valueSuffix;  // display name: word, value, suffix
    const char* lineBefore;   // description: lineBefore, value, lineAfter
    const char* lineAfter;
    bool lineShowsValue;
};

// Rows are indexed by prefix kind, so they must stay in enum order. For example, Light at value 14
// shows "Light 14% " in the display name and "\n14% Light" in the description. Ancient shows its
// value in the display name, but its lineShowsValue is false, so the description omits the number.
// Durability's row is empty because plainName supplies its percentage.
constexpr PrefixText kPrefixTexts[] = {
    {"", nullptr, "", "", false},
    {"Light ", "% ", "\n", "% Light", true},
    {"Agile ", nullptr, "\n-1 Speed", "", false},
    {"Strong ", "% ", "\n", "% Strong", true},
    {"Critical ", " ", "\nCritical Attack +", "", true},
    {"Poisonous ", " ", "\nPoison Damage +", "", true},
    {"Sharp ", nullptr, "\nDamage Added", "", false},
    {"Ancient ", "% ", "\nExtra Damage Added", "", false},
    {"Righteous ", nullptr, "", "", false},
    {"Special ", "% ", "\n+", "% Cast Probability", true},
    {"", nullptr, "", "", false},
};

struct StatText {
    const char* tag;        // display name: tag, value, tagSuffix
    const char* tagSuffix;
    const char* line;       // description: line, value, lineSuffix
    const char* lineSuffix;
};

// Rows are indexed by stat kind 0..4. Row 0 is never printed, because both readers skip kind 0.
constexpr StatText kStatTexts[] = {
    {"", "", "", ""},
    {" HR ", "", "\nHit Ratio +", ""},
    {" Repeated Dmg ", "", "\nRepeated Damage +", ""},
    {" EXP ", "%", "\nExperience +", "%"},
    {" Gold ", "%", "\nGold +", "%"},
};

// The line some weapons add after their name.
struct IdLine {
    int32_t first;
    int32_t last;
    const char* text;
};

// The list is searched in order and the first match wins. No id falls into two of these ranges.
constexpr IdLine kIdLines[] = {
    {1041, 1041, "\nAdded dmg for a virtuous wielder"},
    {2010, 2010, "\nAdded dmg for a virtuous wielder"},
    {3023, 3023, "\nAdded dmg for a virtuous wielder"},
    {6013, 6015, "\nAdded dmg for a virtuous wielder"},
    {1043, 1043, "\nAdded dmg at night"},
    {6010, 6012, "\nExtra magic damage"},
    {6019, 6021, "\nExtra ice magic damage"},
    {6022, 6024, "\nExtra fire magic damage"},
    {6025, 6027, "\nExtra lightning magic damage"},
};

bool knownPrefix(int32_t kind) { return kind >= 0 && kind <= kLastWeaponPrefix; }

bool knownStat(int32_t kind) { return kind >= 0 && kind <= kLastWeaponStat; }

std::string wholeNumber(float value) { return fixedText(value, 0); }

}  // namespace

std::string Weapon::plainName() const {
    std::string name(getInfo().name);
    if (upgradeLevel != 0) {
        name += "+" + std::to_string(upgradeLevel);
    }
    if (prefix() == WeaponPrefix::Durability) {
        // A stored Durability level of 0 shows as 1%, so the name never reads "(0%)".
        name += " (" + std::to_string(std::max<uint8_t>(prefixLevel, 1)) + "%)";
    }
    return name;
}

std::string Weapon::getName() const {
    return (knownPrefix(prefixKind) ? kPrefixTexts[prefixKind].word : "") + plainName();
}

std::string Weapon::getDisplayName() const {
    std::string text;
    if (knownPrefix(prefixKind)) {
        const PrefixText& p = kPrefixTexts[prefixKind];
        text = p.word;
        if (p.valueSuffix != nullptr) {
            text += wholeNumber(getPrefixValue()) + p.valueSuffix;
        }
    }
    text += plainName();
    if (knownStat(statKind)) {
        const StatText& s = kStatTexts[statKind];
        // Kind 0 adds nothing, so a weapon without a stat shows only the prefix part and the plain
        // name.
        if (statKind != 0) {
            text += s.tag + wholeNumber(getStatValue()) + s.tagSuffix;
        }
    }
    return text;
}

std::string Weapon::getDescription() const {
    const WeaponInfo& info = getInfo();
    std::string text = knownPrefix(prefixKind) ? kPrefixTexts[prefixKind].word : "";
    text += std::string(info.name);
    if (upgradeLevel != 0) {
        text += "+" + std::to_string(upgradeLevel);
    }
    // The space separates the name from whichever id line or Durability suffix follows.
    text += " ";
    for (const IdLine& line : kIdLines) {
        if (weaponId >= line.first && weaponId <= line.last) {
            text += line.text;
            break;
        }
    }
    if (prefix() == WeaponPrefix::Durability) {
        text += " (" + std::to_string(std::max<uint8_t>(prefixLevel, 1)) + "%)";
    }
    if (knownPrefix(prefixKind)) {
        const PrefixText& p = kPrefixTexts[prefixKind];
        text += p.lineBefore;
        if (p.lineShowsValue) {
            text += wholeNumber(getPrefixValue());
        }
        text += p.lineAfter;
    }
    if (knownStat(statKind) && statKind != 0) {
        const StatText& s = kStatTexts[statKind];
        text += s.line + wholeNumber(getStatValue()) + s.lineSuffix;
    }
    if (info.minLevel != 0) {
        text += "\nAvailable for level " + std::to_string(info.minLevel);
    }
    const double weight = getWeight();
    // The truncated weight is the STR figure. It is used both for the STR line, which appears only
    // above weight 10, and for the speed line when speed is 0.
    const int strength = saturatingCast<int>(weight);
    if (weight > 10.0) {
        text += "\nAvailable for STR " + std::to_string(strength);
    }
    if (info.intRequired != 0) {
        text += "\nAvailable for INT " + std::to_string(info.intRequired);
    }
    const int speed = getSpeed();
    // A speed of 0 falls back to the STR figure; otherwise the line shows 13 per speed step. For
    // example, speed 3 gives "Max speed at STR 39".
    text += "\nMax speed at STR " + std::to_string(speed != 0 ? 13 * speed : strength);
    text += "\nEndurance: " + std::to_string(endurance) + "/" + std::to_string(getMaxEndurance());
    // This compares against the table's base maximum, not getMaxEndurance. The line therefore
    // appears only when the current endurance exceeds the base row value, which a Durability
    // maximum above 100% allows.
    if (prefix() == WeaponPrefix::Durability && endurance > info.maxEndurance) {
        text += "\n+Damage when endurance > " + std::to_string(info.maxEndurance);
    }
    return text;
}
