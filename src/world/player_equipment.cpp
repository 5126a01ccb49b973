/*
 * Maps each equipment entry, a bag index per slot, to the armour or weapon it names. Getters
 * return checked copies, with slot id ranges enforced, or raw pointers. equip moves an item into
 * its slot and first takes off whatever clashes with it: the full-body chest against hauberk and
 * legs, a second special-skill item, and a two-handed weapon against a shield. Every change to
 * equipment ends in recompute(). Defence and absorption are summed over copies of the seven armour
 * slots, with caps on absorption.
 */
#include "world/player.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <iostream>
#include <optional>

#include "world/armor.h"
#include "world/armor_info.h"
#include "world/weapon.h"

namespace {

// A chest piece that occupies the hauberk and legs slots as well: equip takes those pieces off
// when it is put on.
constexpr int32_t kFullBodyArmor = 19;
constexpr int32_t kMagicShieldWand = 6005;
constexpr int32_t kChampionCapeTown2 = 6003;
constexpr int32_t kChampionCapeTown1 = 6004;
// Caps the summed magic absorption and each single piece's absorption.
constexpr double kAbsorptionCap = 0.8;
// Added to every part's absorption while a weapon with this id is wielded.
constexpr double kMagicShieldWandAbsorption = 0.2;

// What each of the seven armour slots takes: the ids worn there (the
// group's first id is its nothing-worn piece, never worn) and the name its
// mismatch line uses.
struct ArmorSlotRule {
    EquipSlot slot;
    int32_t emptyId;
    int32_t firstWorn;
    int32_t lastWorn;
    const char* getterName;
};

// ruleOf indexes this array by equipIndex(slot), so the rows must stay in the order equipIndex
// gives the armour slots. The worn ranges do not overlap, so slotForArmor's first match is the
// only match.
constexpr std::array<ArmorSlotRule, 7> kArmorSlots = {{
    {EquipSlot::Chest, 1, 2, 19, "getChest"},
    {EquipSlot::Hauberk, 1000, 1001, 1006, "getHauberk"},
    {EquipSlot::Legs, 2000, 2001, 2008, "getLegs"},
    {EquipSlot::Feet, 5000, 5001, 5002, "getFeet"},
    {EquipSlot::Helmet, 3000, 3001, 3009, "getHelmet"},
    {EquipSlot::Shield, 4000, 4001, 4010, "getShield"},
    {EquipSlot::Cape, 6000, 6001, 6004, "getCape"},
}};

const ArmorSlotRule& ruleOf(EquipSlot slot) { return kArmorSlots[equipIndex(slot)]; }

// The slot a piece of armour goes to; none for the nothing-worn ids and
// ids outside the groups.
std::optional<EquipSlot> slotForArmor(int32_t armorId) {
    for (const ArmorSlotRule& rule : kArmorSlots) {
        // Example: 2003 falls in 2001..2008 and goes to Legs, while 2000, the nothing-worn piece
        // for legs, gets no slot.
        if (armorId >= rule.firstWorn && armorId <= rule.lastWorn) {
            return rule.slot;
        }
    }
    return std::nullopt;
}

}  // namespace

Armor* Player::wornArmor(EquipSlot slot) const {
    const uint8_t entry = equipment[equipIndex(slot)];
    // Returns a pointer into the bag with no id range check. It is nullptr when the entry is not a
    // bag index or the item there is not armour.
    return entry < kBagSize ? dynamic_cast<Armor*>(bag[entry].get()) : nullptr;
}

Armor* Player::wornChest() const { return wornArmor(EquipSlot::Chest); }
Armor* Player::wornHauberk() const { return wornArmor(EquipSlot::Hauberk); }
Armor* Player::wornLegs() const { return wornArmor(EquipSlot::Legs); }
Armor* Player::wornFeet() const { return wornArmor(EquipSlot::Feet); }
Armor* Player::wornHelmet() const { return wornArmor(EquipSlot::Helmet); }
Armor* Player::wornShield() const { return wornArmor(EquipSlot::Shield); }
Armor* Player::wornCape() const { return wornArmor(EquipSlot::Cape); }

Weapon* Player::wieldedWeapon() const {
    const uint8_t entry = equipment[equipIndex(EquipSlot::Weapon)];
    return entry < kBagSize ? dynamic_cast<Weapon*>(bag[entry].get()) : nullptr;
}

namespace {

// A copy of the piece worn in an armour slot, the slot's nothing-worn piece
// when the entry is empty or names something that does not belong there.
Armor wornCopy(const Player& player, EquipSlot slot) {
    const ArmorSlotRule& rule = ruleOf(slot);
    const uint8_t entry = player.equipment[equipIndex(slot)];
    // An empty slot is the normal case and is not logged.
    if (entry == kNoBagSlot) {
        return Armor(rule.emptyId);
    }
    const Armor* armor = entry < kBagSize ? dynamic_cast<const Armor*>(player.bag[entry].get())
                                          : nullptr;
    if (armor != nullptr && armor->getArmorId() >= rule.firstWorn &&
        armor->getArmorId() <= rule.lastWorn) {
        return *armor;
    }
    // A bag index holding something else, or an entry that is neither empty nor a bag index, is
    // logged and treated as nothing worn.
    std::cerr << "error " << rule.getterName << " item " << static_cast<int>(entry) << '\n';
    return Armor(rule.emptyId);
}

}  // namespace

Armor Player::getChest() const { return wornCopy(*this, EquipSlot::Chest); }
Armor Player::getHauberk() const { return wornCopy(*this, EquipSlot::Hauberk); }
Armor Player::getLegs() const { return wornCopy(*this, EquipSlot::Legs); }
Armor Player::getFeet() const { return wornCopy(*this, EquipSlot::Feet); }
Armor Player::getHelmet() const { return wornCopy(*this, EquipSlot::Helmet); }
Armor Player::getShield() const { return wornCopy(*this, EquipSlot::Shield); }
Armor Player::getCape() const { return wornCopy(*this, EquipSlot::Cape); }

Weapon Player::getWeapon() const {
    const uint8_t entry = equipment[equipIndex(EquipSlot::Weapon)];
    if (entry == kNoBagSlot) {
        // An empty slot returns a default Weapon.
        return Weapon();
    }
    const Weapon* weapon = wieldedWeapon();
    // A wielded item whose id isWeaponId rejects is logged and treated as no weapon.
    if (weapon != nullptr && isWeaponId(weapon->getWeaponId())) {
        return *weapon;
    }
    std::cerr << "error getWeapon item " << static_cast<int>(entry) << '\n';
    return Weapon();
}

bool Player::isEquipped(uint64_t index) const {
    // Each uint8_t entry is widened and compared with index.
    return std::find(equipment.begin(), equipment.end(), index) != equipment.end();
}

bool Player::hasShieldEquipped() const {
    // Counts any bag index as a shield equipped, without checking what item is there.
    return equipment[equipIndex(EquipSlot::Shield)] < kBagSize;
}

bool Player::canEquip(uint64_t index) const {
    if (index >= kBagSize || bag[index] == nullptr) {
        return false;
    }
    const Item& item = *bag[index];
    const int32_t effective = effectiveLevel();
    // Weight is rounded up, so an item of weight 12.3 needs strength 13.
    const double carried = std::ceil(item.getWeight());
    if (const auto* armor = dynamic_cast<const Armor*>(&item)) {
        // Gender 0 takes the male version of gender-specific armour.
        if (armor->isGenderSpecific() && armor->isMaleVersion() != (gender == 0)) {
            return false;
        }
        const ArmorInfo& info = armor->getInfo();
        // Worn-out armour (endurance 0) is refused, as is armour above the effective level or too
        // heavy to carry.
        if (armor->getEndurance() == 0 || info.minLevel > effective || strength < carried) {
            return false;
        }
        if (dexterity < info.dexRequired || vitality < info.vitRequired ||
            intelligence < info.intRequired || magic < info.magRequired ||
            charisma < info.chrRequired) {
            return false;
        }
        // A Champion's Cape belongs to the champions of its own town.
        if (armor->getArmorId() == kChampionCapeTown2) {
            return town == 2 && isChampion;
        }
        if (armor->getArmorId() == kChampionCapeTown1) {
            return town == 1 && isChampion;
        }
        return true;
    }
    if (const auto* weapon = dynamic_cast<const Weapon*>(&item)) {
        return weapon->getEndurance() != 0 && weapon->getMinLevel() <= effective &&
               strength >= carried && intelligence >= weapon->getMinIntelligence();
    }
    // Items that are neither armour nor weapons are never equippable.
    return false;
}

bool Player::canEquipChecked(uint64_t index) const {
    return index < kBagSize && canEquip(index);
}

// Checks no requirements; equipIfAllowed runs canEquip first. It fails only for an empty or
// out-of-range bag slot, or an item with no slot.
bool Player::equip(uint64_t index) {
    if (index >= kBagSize || bag[index] == nullptr) {
        return false;
    }
    const Item& item = *bag[index];
    std::optional<EquipSlot> target;
    const auto* weapon = dynamic_cast<const Weapon*>(&item);
    if (const auto* armor = dynamic_cast<const Armor*>(&item)) {
        target = slotForArmor(armor->getArmorId());
    } else if (weapon != nullptr) {
        target = EquipSlot::Weapon;
    }
    if (!target) {
        recompute();
        return false;
    }
    // The target is cleared first, so fullBodyWorn reflects the chest left after that: equipping a
    // chest never treats the old full-body chest as still worn.
    unequipSlot(*target);
    const Armor* chest = wornChest();
    const bool fullBodyWorn = chest != nullptr && chest->getArmorId() == kFullBodyArmor;
    const auto* armor = dynamic_cast<const Armor*>(&item);
    // armor is non-null here, because a Chest target can only come from slotForArmor.
    if (*target == EquipSlot::Chest && armor->getArmorId() == kFullBodyArmor) {
        unequipSlot(EquipSlot::Hauberk);
        unequipSlot(EquipSlot::Legs);
    } else if ((*target == EquipSlot::Hauberk || *target == EquipSlot::Legs) && fullBodyWorn) {
        unequipSlot(EquipSlot::Chest);
    }
    if (item.hasSpecialSkill()) {
        // At most one special item is worn.
        for (size_t entry = 0; entry < equipment.size(); ++entry) {
            // Taking off uses slot entry + 1, so this loop relies on entry i holding slot i + 1.
            const uint8_t worn = equipment[entry];
            if (worn < kBagSize && bag[worn] != nullptr && bag[worn]->hasSpecialSkill()) {
                unequipSlot(static_cast<EquipSlot>(entry + 1));
            }
        }
    }
    // A shield removes a two-handed weapon, and a two-handed weapon removes the shield; this runs
    // after the special-skill pass.
    if (*target == EquipSlot::Shield) {
        const Weapon* wielded = wieldedWeapon();
        if (wielded != nullptr && wielded->isTwoHanded()) {
            unequipSlot(EquipSlot::Weapon);
        }
    } else if (weapon != nullptr && weapon->isTwoHanded()) {
        unequipSlot(EquipSlot::Shield);
    }
    // The entry stores the bag index, so the item stays in the bag while worn.
    equipment[equipIndex(*target)] = static_cast<uint8_t>(index);
    recompute();
    return true;
}

bool Player::equipChecked(uint64_t index) {
    return index < kBagSize && equip(index);
}

// Equips only when every requirement check in canEquip passes.
bool Player::equipIfAllowed(uint64_t index) {
    return canEquipChecked(index) && equip(index);
}

void Player::unequipSlot(EquipSlot slot) {
    uint8_t& entry = equipment[equipIndex(slot)];
    // A running skill has more seconds set than its timer has counted.
    const Item* item = entry < kBagSize ? bag[entry].get() : nullptr;
    // Taking off the item whose special skill is running ends the skill and
    // starts a full cooldown.
    if (item != nullptr && item->hasSpecialSkill() &&
        specialSkillSeconds > specialSkillTimer.getSeconds()) {
        specialSkillSeconds = 0;
        specialSkillTimer.restart();
    }
    // Each call recomputes, so equip may recompute several times before its final call.
    entry = kNoBagSlot;
    recompute();
}

void Player::unequipChest() { unequipSlot(EquipSlot::Chest); }
void Player::unequipHauberk() { unequipSlot(EquipSlot::Hauberk); }
void Player::unequipLegs() { unequipSlot(EquipSlot::Legs); }
void Player::unequipFeet() { unequipSlot(EquipSlot::Feet); }
void Player::unequipHelmet() { unequipSlot(EquipSlot::Helmet); }
void Player::unequipShield() { unequipSlot(EquipSlot::Shield); }
void Player::unequipCape() { unequipSlot(EquipSlot::Cape); }
void Player::unequipWeapon() { unequipSlot(EquipSlot::Weapon); }

void Player::unequip(uint32_t slot) {
    // Slot numbers start at 1. Out-of-range numbers are logged, and only recompute() runs.
    if (slot < 1 || slot > equipment.size()) {
        std::cerr << "error unequiping " << slot << '\n';
        recompute();
        return;
    }
    unequipSlot(static_cast<EquipSlot>(slot));
}

void Player::clearEquipment() {
    // Empties every slot at once, skipping per-slot skill handling.
    equipment.fill(kNoBagSlot);
    recompute();
}

namespace {

// Sets the endurance of a worn piece; a piece worn down to 0 comes off.
template <typename Piece>
bool wear(Player& player, Piece* piece, EquipSlot slot, uint16_t endurance) {
    // Returns true only when the piece came off, that is, when its endurance read back as 0 after
    // the update.
    if (piece == nullptr) {
        return false;
    }
    piece->setEndurance(endurance);
    if (piece->getEndurance() != 0) {
        return false;
    }
    player.unequip(static_cast<uint32_t>(slot));
    return true;
}

}  // namespace

bool Player::wearChest(uint16_t e) { return wear(*this, wornChest(), EquipSlot::Chest, e); }
bool Player::wearHauberk(uint16_t e) { return wear(*this, wornHauberk(), EquipSlot::Hauberk, e); }
bool Player::wearLegs(uint16_t e) { return wear(*this, wornLegs(), EquipSlot::Legs, e); }
bool Player::wearFeet(uint16_t e) { return wear(*this, wornFeet(), EquipSlot::Feet, e); }
bool Player::wearHelmet(uint16_t e) { return wear(*this, wornHelmet(), EquipSlot::Helmet, e); }
bool Player::wearShield(uint16_t e) { return wear(*this, wornShield(), EquipSlot::Shield, e); }
bool Player::wearCape(uint16_t e) { return wear(*this, wornCape(), EquipSlot::Cape, e); }
bool Player::wearWeapon(uint16_t e) { return wear(*this, wieldedWeapon(), EquipSlot::Weapon, e); }

namespace {

// Copies of the seven worn armour pieces, chest to cape.
std::array<Armor, 7> wornCopies(const Player& player) {
    // Empty or invalid slots contribute their nothing-worn pieces.
    return {player.getChest(), player.getHauberk(), player.getLegs(), player.getFeet(),
            player.getHelmet(), player.getShield(), player.getCape()};
}

}  // namespace

int32_t Player::getTotalDefense() const {
    int32_t sum = 0;
    for (const Armor& piece : wornCopies(*this)) {
        sum += piece.getDefense();
    }
    // Never below 1: a total of 0 or less, such as from nothing worn, reports 1.
    return sum <= 0 ? 1 : sum;
}

double Player::getMagicAbsorption() const {
    double sum = 0.0;
    for (const Armor& piece : wornCopies(*this)) {
        sum += piece.getMagicAbsorption();
    }
    return std::min(sum, kAbsorptionCap);
}

double Player::getAbsorption(uint32_t part) const {
    const Weapon* wielded = wieldedWeapon();
    double a = wielded != nullptr && wielded->getWeaponId() == kMagicShieldWand
                   ? kMagicShieldWandAbsorption
                   : 0.0;
    // Parts 1..7 are the armour slots. Any other part gets only the wand bonus, so with the wand
    // and a piece absorbing 0.9 a part reaches 0.2 + 0.8 = 1.0.
    if (part >= 1 && part <= kArmorSlots.size()) {
        if (const Armor* armor = wornArmor(static_cast<EquipSlot>(part))) {
            a += std::min(armor->getAbsorption(), kAbsorptionCap);
        }
    }
    return a;
}

double Player::averageAbsorption() const {
    double sum = 0.0;
    for (uint32_t part = 1; part <= kArmorSlots.size(); ++part) {
        sum += getAbsorption(part);
    }
    // The wand bonus is counted in each part, so it adds 0.2 to the average.
    return sum / static_cast<double>(kArmorSlots.size());
}
