#pragma once

#include <cstdint>

// Steppers that walk ids in place, like a prefix increment or decrement, for
// the pickers that browse items, armour and weapons.

// id + 1, never above 196.
int32_t& nextItemId(int32_t& id);
// id - 1, never below 0.
int32_t& previousItemId(int32_t& id);
// Within the armour groups, the last id of a group wraps to its first; other
// ids up to 6003 step up by one. Above 6004: "unable to ++ armor " with the
// id, and 3000.
int32_t& nextArmorId(int32_t& id);
// The first id of a group wraps to its last; 0 or less: "unable to -- armor "
// with the id, and 3000; other ids step down by one.
int32_t& previousArmorId(int32_t& id);
// Walks every weapon group in one cycle, 6027 back to 1. Above 6027:
// "unable to ++ weapon " with the id, and 1.
int32_t& nextWeaponId(int32_t& id);
// The same cycle backwards, kept inside the group of the id. Above 6027:
// "unable to -- weapon " with the id, and 1.
int32_t& previousWeaponId(int32_t& id);
