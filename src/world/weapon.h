#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "world/item.h"

struct WeaponInfo;

// Kinds of the prefix attribute of a weapon.
enum class WeaponPrefix : int32_t {
    None = 0,
    Light = 1,      // weight lowered by the value in percent
    Agile = 2,      // speed one lower
    Strong = 3,     // maximum endurance raised by the value in percent
    Critical = 4,   // shown: critical attack plus the value
    Poisonous = 5,  // shown: poison damage plus the value
    Sharp = 6,      // both dice one side more
    Ancient = 7,    // both dice two sides more, maximum endurance raised
    Righteous = 8,  // price and tint only
    Special = 9,    // spell cast probability plus the value in percent
    Durability = 10,  // maximum endurance is the value in percent of the table's
};
inline constexpr int32_t kLastWeaponPrefix = 10;

// Kinds of the stat attribute of a weapon.
enum class WeaponStat : int32_t {
    None = 0,
    HitRatio = 1,
    RepeatedDamage = 2,
    Experience = 3,
    GoldBonus = 4,
};
inline constexpr int32_t kLastWeaponStat = 4;

// The value an attribute of the kind shows at a level (a whole number); 0
// for kinds without a value and kinds outside the table.
[[nodiscard]] float weaponPrefixValue(int32_t kind, uint8_t level);
[[nodiscard]] float weaponStatValue(int32_t kind, uint8_t level);
// The level that shows a value; 0 for kinds without levels.
[[nodiscard]] uint8_t weaponPrefixLevel(int32_t kind, float value);
[[nodiscard]] uint8_t weaponStatLevel(int32_t kind, float value);

// A weapon id of a weapon group; the bare hand (1) is not one.
[[nodiscard]] bool isWeaponId(int32_t id);

// Everything a character wields, and the bare hand that stands for an empty
// weapon slot: item 2, whose weapon id selects its row of the weapon info
// tables, with a prefix and a stat attribute and an upgrade level.
class Weapon : public Item {
public:
    // The bare hand: weapon id 1, endurance 0.
    Weapon();
    // The weapon of an id (the bare hand included) at its table endurance.
    // Any other id prints "error initializing weapon " with the id and gives
    // the bare hand.
    explicit Weapon(int32_t weaponId);

    // The base fields, then every field of the other weapon, which must be a Weapon.
    [[nodiscard]] bool equals(const Item* other) const override;
    // As equals, without count, flag and value.
    [[nodiscard]] bool sameKind(const Item* other) const override;
    [[nodiscard]] BinaryData getIdBinary() const override;
    [[nodiscard]] BinaryData getBinary() const override;
    // Stores normalised levels. A kind out of range is read past and makes
    // the result false; that kind stays as it was.
    [[nodiscard]] bool load(BinaryData& record) override;
    [[nodiscard]] std::unique_ptr<Item> clone() const override;
    // The count stays 1.
    void setCount(uint64_t n) override;
    // "Agile Long Sword+2".
    [[nodiscard]] std::string getName() const override;
    // "Light 14% Dagger HR 21".
    [[nodiscard]] std::string getDisplayName() const override;
    // Truncated; 0 when the maximum endurance is 0 (the bare hand).
    [[nodiscard]] int32_t getPrice() const override;
    [[nodiscard]] double getPricePerUnit() const override;
    // Also the STR needed.
    [[nodiscard]] double getWeight() const override;
    [[nodiscard]] uint32_t getMaxEndurance() const override;
    [[nodiscard]] bool isEquippable() const override;
    [[nodiscard]] double getRepairPrice() const override;
    [[nodiscard]] bool hasSpecialSkill() const override;
    [[nodiscard]] int32_t getSpecialSkillSeconds() const override;
    // The table colour times factors of the prefix kind.
    void getTint(float& red, float& green, float& blue) const override;
    [[nodiscard]] std::string getDescription() const override;

    // The weapon's row, with getWeaponInfo's message and fallback.
    [[nodiscard]] const WeaponInfo& getInfo() const;
    [[nodiscard]] int32_t getWeaponId() const { return weaponId; }
    [[nodiscard]] int32_t getPrefixKind() const { return prefixKind; }
    [[nodiscard]] int32_t getStatKind() const { return statKind; }
    [[nodiscard]] uint8_t getPrefixLevel() const { return prefixLevel; }
    [[nodiscard]] uint8_t getStatLevel() const { return statLevel; }
    [[nodiscard]] uint8_t getUpgradeLevel() const { return upgradeLevel; }
    [[nodiscard]] float getPrefixValue() const;
    [[nodiscard]] float getStatValue() const;
    // A kind above 10 changes nothing; any other kind is stored with the
    // level of the value (a negative kind acts as none), and the endurance is
    // brought down to a lower new maximum.
    void setPrefix(int32_t kind, float value);
    // A kind above 4 changes nothing; otherwise kind and level of the value.
    void setStat(int32_t kind, float value);

    // Higher is slower; Agile one lower, but not below 0.
    [[nodiscard]] int getSpeed() const;
    [[nodiscard]] int getMinLevel() const;
    [[nodiscard]] int getMinIntelligence() const;
    [[nodiscard]] int getSmallDiceCount() const;
    [[nodiscard]] int getLargeDiceCount() const;
    // One side more with Sharp, two with Ancient.
    [[nodiscard]] int getSmallDiceSides() const;
    [[nodiscard]] int getLargeDiceSides() const;
    // Tiles.
    [[nodiscard]] int getRange() const;
    // Long swords 3, fencing weapons 4, bows their range, anything else 2.
    [[nodiscard]] int getCriticalRange() const;
    [[nodiscard]] bool isTwoHanded() const;
    // The table's bonus plus the upgrade level.
    [[nodiscard]] int getDamageBonus() const;
    // The table's hit ratio plus the HitRatio stat.
    [[nodiscard]] int getHitRatio() const;
    // How many of n repeated hits land: 0 without the RepeatedDamage stat,
    // else min(n, level 1..7).
    [[nodiscard]] uint64_t clampAttributeLevel(uint64_t n) const;

private:
    [[nodiscard]] WeaponPrefix prefix() const { return static_cast<WeaponPrefix>(prefixKind); }
    [[nodiscard]] WeaponStat stat() const { return static_cast<WeaponStat>(statKind); }
    [[nodiscard]] int extraDiceSides() const;
    // The table name, "+n" and the Durability suffix.
    [[nodiscard]] std::string plainName() const;

protected:
    // Held as the records carry them; the readers and setters keep the
    // levels normalised.
    int32_t weaponId = 1;
    int32_t prefixKind = 0;
    int32_t statKind = 0;
    uint8_t prefixLevel = 0;
    uint8_t statLevel = 0;
    uint8_t upgradeLevel = 0;  // 0..15 in a record
};
