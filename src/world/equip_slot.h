#pragma once

#include <cstdint>

// The equipment slots of a character; a player keeps for each the bag index
// of the item worn there.
enum class EquipSlot : uint8_t {
    Chest = 1,
    Hauberk = 2,
    Legs = 3,
    Feet = 4,
    Helmet = 5,
    Shield = 6,
    Cape = 7,
    Weapon = 8,
};
