/*
 * Names each CharAnimType by indexing kNames with its integer value, so the table's order must
 * follow the enum's numbering.
 */
#include "models/char_anim_type.h"

#include <array>
#include <iostream>

namespace {
constexpr std::array<const char*, kCharAnimTypeCount> kNames = {
    "IDLE_PEACE", "IDLE_BATTLE", "PICK_UP", "WALK_PEACE", "WALK_BATTLE",
    "RUN_PEACE",  "RUN_BATTLE",  "ATTACK",  "FIRE_ARROW", "CHARGE_SPELL",
    "CAST",       "TAKE_DAMAGE", "DIE",     "SPECIAL1",   "GREET",
};
}  // namespace

std::string charAnimTypeName(CharAnimType type) {
    const int value = static_cast<int>(type);
    // Other integers cast to the enum land here instead of reading past the table.
    if (value < 0 || value >= kCharAnimTypeCount) {
        std::cerr << "error: Unknown char animation type: " << value << std::endl;
        return "none";
    }
    return kNames[static_cast<size_t>(value)];
}
