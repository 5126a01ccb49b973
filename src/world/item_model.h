#pragma once

#include <cstdint>

#include "models/model_access.h"

class Armor;
class Weapon;

// The 3D model a character holds or wears for a weapon or armour kind, as a
// handle on that model with no object id. The character model rebuild
// calls these for every worn item. Main thread.

// A kind outside 1..6027 prints "Unknown WeaponEnum <kind>" and gives the
// bare hand's model.
[[nodiscard]] ModelAccess weaponModel(int32_t weaponKind);
[[nodiscard]] ModelAccess weaponModelOf(const Weapon& weapon);

// male: true for a male character. Body armour has a female model right
// after the male one in the model table; a few male kinds borrow another
// kind's model and the plain clothes (kind 1001) have none (model 0).
[[nodiscard]] ModelAccess armorModel(int32_t armorKind, bool male);
[[nodiscard]] ModelAccess armorModelOf(const Armor& armor, bool male);

// The model-table id the two functions above use.
[[nodiscard]] int32_t weaponModelId(int32_t weaponKind);
[[nodiscard]] int32_t armorModelId(int32_t armorKind, bool male);
