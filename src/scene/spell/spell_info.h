#pragma once

#include <cstdint>
#include <string_view>

// Spell ids run 1..120 in ten circles of twelve: the real spells of a circle
// first, its spare ids after them.
inline constexpr int32_t kSpellCount = 120;
inline constexpr int32_t kSpellsPerCircle = 12;

// One row of the spell table.
struct SpellInfo {
    std::string_view name;
    bool used;         // false for a spare id: nobody casts it, the spell book hides it
    uint16_t minInt;   // INT needed to cast the spell and to see it in the spell book
    uint16_t manaBase; // mana cost = integer part of manaBase x 3.3
    int64_t price;     // spell shop price; -1 when the shop never sells it
};
