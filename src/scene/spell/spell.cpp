#include "scene/spell/spell.h"

#include <iostream>
#include <utility>

#include "audio/sound.h"
#include "audio/sound_table.h"
#include "scene/spell/spell_table.h"

namespace {

// Icons of the real spells run from this image in id order, except that
// Mass Frost and Earthworm Attack swap theirs; spares share one image.
constexpr int32_t kFirstSpellIcon = 428;
constexpr int32_t kSpareSpellIcon = 492;
constexpr int32_t kMassFrost = 76;
constexpr int32_t kEarthwormAttack = 77;

// Cast sounds of the real spells run from this index in id order, except
// Magic Light, which has a sound of its own outside the run.
constexpr int32_t kFirstCastSound = 194;
constexpr int32_t kMagicLight = 18;
constexpr int32_t kMagicLightSound = 331;

constexpr std::array<int32_t, kSpellCount> deriveIcons() {
    std::array<int32_t, kSpellCount> icons{};
    int32_t next = kFirstSpellIcon;
    for (int32_t id = 1; id <= kSpellCount; ++id) {
        icons[id - 1] = spellTable[id - 1].used ? next++ : kSpareSpellIcon;
    }
    std::swap(icons[kMassFrost - 1], icons[kEarthwormAttack - 1]);
    return icons;
}

constexpr std::array<int32_t, kSpellCount + 1> deriveCastSounds() {
    std::array<int32_t, kSpellCount + 1> sounds{};
    sounds[0] = kSilenceSound;
    int32_t next = kFirstCastSound;
    for (int32_t id = 1; id <= kSpellCount; ++id) {
        if (!spellTable[id - 1].used) {
            sounds[id] = kSilenceSound;
        } else if (id == kMagicLight) {
            sounds[id] = kMagicLightSound;
        } else {
            sounds[id] = next++;
        }
    }
    return sounds;
}

}  // namespace

constexpr std::array<int32_t, kSpellCount> spellIconTable = deriveIcons();
constexpr std::array<int32_t, kSpellCount + 1> castSoundTable = deriveCastSounds();

Spell::Spell(int32_t spellId) : id(spellId) {
    if (spellId < 1 || spellId > kSpellCount) {
        std::cerr << "error unknown spell " << spellId << '\n';
        id = 1;
    }
}

const SpellInfo& Spell::info() const { return spellTable[static_cast<size_t>(id - 1)]; }

std::string Spell::getName() const { return std::string(info().name); }

bool Spell::isUsed() const { return info().used; }

uint16_t Spell::getMinInt() const { return info().minInt; }

int32_t Spell::getManaCost() const { return static_cast<int32_t>(info().manaBase * 3.3); }

int64_t Spell::getPrice() const { return info().price; }

int32_t Spell::getCircle() const { return (id - 1) / kSpellsPerCircle + 1; }

int32_t Spell::getIconImage() const { return spellIconTable[static_cast<size_t>(id - 1)]; }

void Spell::playCastSound() const {
    const int32_t index = castSoundTable[static_cast<size_t>(id)];
    if (index == kSilenceSound) {
        return;
    }
    Sound sound(index, true);
    sound.play(false, 1.0f);
}
