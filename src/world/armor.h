#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "world/equip_slot.h"
#include "world/item.h"

struct ArmorInfo;

// Kinds of the prefix attribute of an armour piece.
enum class ArmorPrefix : int32_t {
    None = 0,
    Light = 1,           // weight lowered by the value in percent
    Strong = 2,          // maximum endurance raised by the value in percent
    ManaConverting = 3,  // shown: percent of damage converted to mana
    Critical = 4,        // shown: percent more critical chance
    Durability = 5,      // maximum endurance is the value in percent of the table's
};
inline constexpr int32_t kLastArmorPrefix = 5;

// Kinds of the stat attribute of an armour piece.
enum class ArmorStat : int32_t {
    None = 0,
    PoisonResistance = 1,
    DefenseRatio = 2,
    MagicResistance = 3,
    HealthRecovery = 4,
    ManaRecovery = 5,
    StaminaRecovery = 6,
    PhysicalAbsorption = 7,
    MagicalAbsorption = 8,
    Experience = 9,
};
inline constexpr int32_t kLastArmorStat = 9;

// The value an attribute of the kind shows at a level (a whole number); 0
// for a kind outside the table.
[[nodiscard]] float armorPrefixValue(int32_t kind, uint8_t level);
[[nodiscard]] float armorStatValue(int32_t kind, uint8_t level);
// The level that shows a value: prefix kinds 1-2 and every stat kind 1..13,
// prefix kinds 3-4 1..5, Durability the value truncated; 0 for other kinds.
[[nodiscard]] uint8_t armorPrefixLevel(int32_t kind, float value);
[[nodiscard]] uint8_t armorStatLevel(int32_t kind, float value);

// The id lies in one of the seven armour groups.
[[nodiscard]] bool isArmorId(int32_t id);
// False for the seven empty ids (1, 1000, 2000, ..., 6000), true otherwise.
[[nodiscard]] bool isRealArmorId(int32_t id);

// A wearable piece that is not a weapon: item 1, whose armour id selects its
// row of the armour info tables, with a prefix and a stat attribute, a dye,
// an upgrade level and, for gendered pieces, the women's version.
class Armor : public Item {
public:
    // Armour id 1 (the empty body row), undyed, no attributes, endurance 0.
    Armor();
    // The piece of an armour id at its table endurance. An id outside the
    // groups prints "error initializing armor " with the id and keeps id 1.
    explicit Armor(int32_t armorId);
    // A default piece loaded from a record; ok receives the load's result.
    Armor(BinaryData& record, bool& ok);

    // The base fields, then every field of the other piece, which must be an Armor.
    [[nodiscard]] bool equals(const Item* other) const override;
    // As equals, without count, flag and value.
    [[nodiscard]] bool sameKind(const Item* other) const override;
    [[nodiscard]] BinaryData getIdBinary() const override;
    [[nodiscard]] BinaryData getBinary() const override;
    // Stores normalised levels. A kind out of range is read past and makes
    // the result false; that kind and the armour id stay as they were.
    [[nodiscard]] bool load(BinaryData& record) override;
    [[nodiscard]] std::unique_ptr<Item> clone() const override;
    // The count stays 1.
    void setCount(uint64_t n) override;
    // "Strong Chain Mail+3 (W)".
    [[nodiscard]] std::string getName() const override;
    // "Light 14% Plate Mail+2 (M) PR 21%".
    [[nodiscard]] std::string getDisplayName() const override;
    // Truncated, not rounded up like an ordinary item's.
    [[nodiscard]] int32_t getPrice() const override;
    [[nodiscard]] double getPricePerUnit() const override;
    [[nodiscard]] double getWeight() const override;
    [[nodiscard]] uint32_t getMaxEndurance() const override;
    [[nodiscard]] bool isDyeable() const override;
    [[nodiscard]] bool isDyed() const override;
    // Any id other than a dye or Bleach prints "error dyeing with " and the id.
    void dye(int32_t dyeItemId) override;
    [[nodiscard]] bool isEquippable() const override;
    [[nodiscard]] double getRepairPrice() const override;
    [[nodiscard]] bool hasSpecialSkill() const override;
    [[nodiscard]] int32_t getSpecialSkillSeconds() const override;
    // The table colour times the dye; darker with Durability.
    void getTint(float& red, float& green, float& blue) const override;
    [[nodiscard]] std::string getDescription() const override;

    // The piece's row, with getArmorInfo's message and fallback.
    [[nodiscard]] const ArmorInfo& getInfo() const;
    [[nodiscard]] int32_t getArmorId() const { return armorId; }
    // Feet for an id outside the groups.
    [[nodiscard]] EquipSlot getSlot() const;
    // Not a shield, feet or cape: shown in a men's and a women's version.
    [[nodiscard]] bool isGenderSpecific() const;
    [[nodiscard]] bool isMaleVersion() const { return femaleVersion == 0; }
    void setFemaleVersion(bool female) { femaleVersion = female ? 1 : 0; }

    [[nodiscard]] int32_t getPrefixKind() const { return prefixKind; }
    [[nodiscard]] int32_t getStatKind() const { return statKind; }
    [[nodiscard]] uint8_t getPrefixLevel() const { return prefixLevel; }
    [[nodiscard]] uint8_t getStatLevel() const { return statLevel; }
    [[nodiscard]] float getPrefixValue() const;
    [[nodiscard]] float getStatValue() const;
    // A kind above 5 changes nothing; any other kind is stored with the level
    // of the value (a negative kind acts as none), and the endurance is
    // brought down to a lower new maximum.
    void setPrefix(int32_t kind, float value);
    // A kind above 9 changes nothing; otherwise kind and level of the value.
    void setStat(int32_t kind, float value);

    [[nodiscard]] uint8_t getDyeRed() const { return dyeRed; }
    [[nodiscard]] uint8_t getDyeGreen() const { return dyeGreen; }
    [[nodiscard]] uint8_t getDyeBlue() const { return dyeBlue; }
    void setDyeColor(uint8_t red, uint8_t green, uint8_t blue);
    [[nodiscard]] uint8_t getUpgradeLevel() const { return upgradeLevel; }

    // Colour channels 0..1: the table colour's channel times the dye's.
    [[nodiscard]] double getRed() const;
    [[nodiscard]] double getGreen() const;
    [[nodiscard]] double getBlue() const;

    // Defense points: the table's, raised by a Durability surplus of
    // endurance, the DefenseRatio stat and the upgrade level.
    [[nodiscard]] int getDefense() const;
    // Physical absorption 0..0.8.
    [[nodiscard]] double getAbsorption() const;
    // Magic absorption, not capped here (the player's total is).
    [[nodiscard]] double getMagicAbsorption() const;
    [[nodiscard]] int getMagicResistance() const;
    // Added to the wearer's experience gains: 0.07..0.91 with the stat, else 0.
    [[nodiscard]] double getExperienceBonus() const;

private:
    [[nodiscard]] ArmorPrefix prefix() const { return static_cast<ArmorPrefix>(prefixKind); }
    [[nodiscard]] ArmorStat stat() const { return static_cast<ArmorStat>(statKind); }
    [[nodiscard]] bool isShield() const;
    // Endurance above the table's maximum with the Durability prefix; 0
    // without one, and when the table maximum is 0 (records carry any id
    // and endurance, and the rules divide by that maximum).
    [[nodiscard]] int32_t durabilityExcess() const;
    // "Strong " .. "Critical ", the name, "+n", the Durability and gender suffixes.
    [[nodiscard]] std::string nameAfterPrefix() const;

protected:
    // Held as the records carry them; the readers and setters keep the
    // levels normalised.
    uint8_t femaleVersion = 0;
    int32_t prefixKind = 0;
    int32_t statKind = 0;
    uint8_t prefixLevel = 0;
    uint8_t statLevel = 0;
    int32_t armorId = 1;
    uint8_t dyeRed = 255;
    uint8_t dyeGreen = 255;
    uint8_t dyeBlue = 255;
    uint8_t upgradeLevel = 0;
};
