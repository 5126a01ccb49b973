#pragma once

#include <string>

// The character animation types a skeletal model maps to its animations; the
// world model asks for the animation of a type rather than by index.
enum class CharAnimType : int {
    IDLE_PEACE = 0,
    IDLE_BATTLE = 1,
    PICK_UP = 2,
    WALK_PEACE = 3,
    WALK_BATTLE = 4,
    RUN_PEACE = 5,
    RUN_BATTLE = 6,
    ATTACK = 7,
    FIRE_ARROW = 8,
    CHARGE_SPELL = 9,
    CAST = 10,
    TAKE_DAMAGE = 11,
    DIE = 12,
    SPECIAL1 = 13,
    GREET = 14,
};

inline constexpr int kCharAnimTypeCount = 15;

// The type's name ("IDLE_PEACE" ... "GREET"); any other value prints
// "error: Unknown char animation type: <n>" and gives "none".
std::string charAnimTypeName(CharAnimType type);
