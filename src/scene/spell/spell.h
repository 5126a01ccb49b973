#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "scene/spell/spell_info.h"

// Image id of each spell's icon, row id - 1.
extern const std::array<int32_t, kSpellCount> spellIconTable;
// Sound index played when each spell is cast, entry = spell id; entry 0 and
// the spare ids hold the silent index.
extern const std::array<int32_t, kSpellCount + 1> castSoundTable;

// A spell id, always 1..120 once constructed: how the rest of the client
// reads the spell table. A plain value; any thread may read it.
class Spell {
public:
    // An id outside 1..120 prints "error unknown spell " with the id and
    // becomes spell 1.
    explicit Spell(int32_t id);

    [[nodiscard]] int32_t getId() const { return id; }
    [[nodiscard]] std::string getName() const;
    [[nodiscard]] bool isUsed() const;
    [[nodiscard]] uint16_t getMinInt() const;
    // Integer part of the mana base x 3.3, before any wand's saving.
    [[nodiscard]] int32_t getManaCost() const;
    // Shop price; -1 when not sold.
    [[nodiscard]] int64_t getPrice() const;
    // 1..10: ids 1-12 are circle 1, 109-120 circle 10.
    [[nodiscard]] int32_t getCircle() const;
    [[nodiscard]] int32_t getIconImage() const;
    // Plays the cast sound once, unprotected, at scale 1 on a handle that is
    // dropped at once (the voice plays to its end); the silent index plays
    // nothing. Main thread.
    void playCastSound() const;

private:
    [[nodiscard]] const SpellInfo& info() const;

    int32_t id;
};
