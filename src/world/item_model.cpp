/*
 * Turns weapon and armour kinds into model-table ids and wraps each one in a ModelAccess handle
 * with object id -1. A weapon id comes straight from its weapon info row, and an out-of-range kind
 * is replaced by the bare hand. An armour id comes from its armour info row, with a few male
 * substitutions and, for a female character, a step to the next model where the kind has one.
 */
#include "world/item_model.h"

#include <iostream>

#include "world/armor.h"
#include "world/armor_info.h"
#include "world/weapon.h"
#include "world/weapon_info.h"

namespace {

constexpr int32_t kBareHand = 1;
constexpr int32_t kMaxWeaponKind = 6027;

bool within(int32_t kind, int32_t first, int32_t last) {
    return kind >= first && kind <= last;
}

// The kinds whose female model follows the male one in the model table.
bool hasFemaleModel(int32_t kind) {
    return within(kind, 1, 19) || within(kind, 1000, 1006) || within(kind, 2000, 2008) ||
           within(kind, 5000, 5002);
}

}  // namespace

int32_t weaponModelId(int32_t weaponKind) {
    // The range check runs before getWeaponInfo, so only kinds 1..6027 ever reach it.
    if (!within(weaponKind, 1, kMaxWeaponKind)) {
        std::cerr << "Unknown WeaponEnum " << weaponKind << std::endl;
        weaponKind = kBareHand;
    }
    return getWeaponInfo(weaponKind).modelId;
}

int32_t armorModelId(int32_t armorKind, bool male) {
    if (male) {
        // Kinds 4 and 5 take kind 2's model and 2003 takes 2002's; the female path never consults
        // this switch.
        switch (armorKind) {
        case 4:
        case 5:
            return getArmorInfo(2).modelId;
        case 2003:
            return getArmorInfo(2002).modelId;
        case 1001:
            return 0;
        default:
            return getArmorInfo(armorKind).modelId;
        }
    }
    const int32_t m = getArmorInfo(armorKind).modelId;
    if (hasFemaleModel(armorKind)) {
        // Model 0 stays 0, so a kind with no model gets none either way; otherwise male model 40
        // gives female model 41.
        return m == 0 ? 0 : m + 1;
    }
    return m;
}

ModelAccess weaponModel(int32_t weaponKind) {
    return ModelAccess(weaponModelId(weaponKind), -1);
}

ModelAccess weaponModelOf(const Weapon& weapon) {
    return weaponModel(weapon.getWeaponId());
}

ModelAccess armorModel(int32_t armorKind, bool male) {
    return ModelAccess(armorModelId(armorKind, male), -1);
}

ModelAccess armorModelOf(const Armor& armor, bool male) {
    return armorModel(armor.getArmorId(), male);
}
