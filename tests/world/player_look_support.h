#pragma once

#include <memory>

#include "world/armor.h"
#include "world/player.h"
#include "world/weapon.h"

// Puts the item into the first free bag slot and names that slot in the
// equipment entry, without the equip rules, then rebuilds the model.
inline void wear(Player& player, EquipSlot slot, std::unique_ptr<Item> item) {
    for (size_t i = 0; i < player.bag.size(); ++i) {
        if (player.bag[i] == nullptr) {
            player.bag[i] = std::move(item);
            player.equipment[equipIndex(slot)] = static_cast<uint8_t>(i);
            player.recompute();
            return;
        }
    }
}

inline void wearArmor(Player& player, EquipSlot slot, int32_t armorId, bool female = false) {
    auto piece = std::make_unique<Armor>(armorId);
    piece->setFemaleVersion(female);
    wear(player, slot, std::move(piece));
}

inline void wield(Player& player, int32_t weaponId) {
    wear(player, EquipSlot::Weapon, std::make_unique<Weapon>(weaponId));
}
