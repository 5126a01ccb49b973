/*
 * Chooses and plays an NPC's sounds at a volume that falls off with tile distance. Each play looks
 * up the NPC type's entry in creatureSoundTable, drops the sound if creatureSoundVolume gives
 * none, and plays it through Sound. A hurt sound is drawn from its type's list with one shared
 * Mersenne Twister.
 */
#include "world/creature_sounds.h"

#include <cmath>
#include <ctime>

#include "audio/sound.h"

std::optional<float> creatureSoundVolume(float tiles) {
    if (!(tiles < 10.0f)) {
        return std::nullopt;
    }
    // Example: 5 tiles gives 1 - 25/121 ≈ 0.793 and 9.9 tiles gives ≈ 0.19. At 1.5 the formula
    // would give ≈ 0.981, so the flat 1 makes a small step there.
    if (tiles <= 1.5f) {
        return 1.0f;
    }
    return 1.0f - tiles * tiles / 121.0f;
}

std::mt19937& hurtRandom() {
    // A function-local static, so it is built and seeded once, on the first call.
    static std::mt19937 engine(static_cast<uint32_t>(std::time(nullptr)));
    return engine;
}

uint64_t nextHurtNumber() {
    std::mt19937& engine = hurtRandom();
    // Both outputs are widened to 64 bits before the shift, so no bits are lost. The low word is
    // below 2^32, so the sum never carries and equals a bitwise or.
    const uint64_t high = engine();
    const uint64_t low = engine();
    return (high << 32) + low;
}

std::optional<int32_t> pickHurtSound(const std::vector<int32_t>& sounds) {
    if (sounds.empty()) {
        return std::nullopt;
    }
    // Example: with 3 sounds, a draw of 10 picks entry 10 % 3 = 1.
    return sounds[nextHurtNumber() % sounds.size()];
}

namespace {

const CreatureSounds& soundsOfType(NpcType type) {
    // A type at or past kNpcTypeCount falls back to entry 0 and does not index past the array.
    return creatureSoundTable[type < kNpcTypeCount ? type : 0];
}

}  // namespace

void Npc::playCreatureSound(const Vec3d& listener, int32_t soundIndex) const {
    const std::optional<float> volume = creatureSoundVolume(static_cast<float>(distanceTo(listener)));
    if (!volume) {
        return;
    }
    Sound sound(soundIndex, true);
    sound.play(false, *volume);
}

void Npc::playWalkSound(const Vec3d& listener) {
    playCreatureSound(listener, soundsOfType(npcType).walkSound);
}

void Npc::playRunSound(const Vec3d& listener) {
    playCreatureSound(listener, soundsOfType(npcType).runSound);
}

// The critical flag is ignored, so both kinds of attack play the same sound.
void Npc::playAttackSound(const Vec3d& listener, bool) {
    playCreatureSound(listener, soundsOfType(npcType).attackSound);
}

void Npc::playDeathSound(const Vec3d& listener) {
    playCreatureSound(listener, soundsOfType(npcType).deathSound);
}

void Npc::playHurtSound(const Vec3d& listener) {
    // The draw is made only for a sound that will be heard.
    if (!creatureSoundVolume(static_cast<float>(distanceTo(listener)))) {
        return;
    }
    // An empty list plays nothing. playCreatureSound then computes the volume again for the play
    // itself.
    if (const std::optional<int32_t> index = pickHurtSound(soundsOfType(npcType).hurtSounds)) {
        playCreatureSound(listener, *index);
    }
}
