#pragma once

#include "net/msg/msg_fields.h"

// Worn pieces as the messages carry them: an Armor or a Weapon written as
// its id-only record and loaded with its own load, which takes any of its
// class's records. Two pieces are equal when their id-only records are.
extern const NestedCodec kArmorIdCodec;
extern const NestedCodec kWeaponIdCodec;
