/*
 * Picks and plays a player character's sounds and some attack visuals. Each play method chooses a
 * sound-table index, by gender, by weapon class or by a seeded random draw for hurt sounds, and
 * passes it to playNearSound. That method scales the volume by the distance to the listener and
 * drops sounds out of hearing range. playAttack also sends a flying effect at the target for three
 * weapon ids and hands it to the Environment singleton.
 */
#include "world/player_sounds.h"

#include <array>
#include <ctime>
#include <mutex>

#include "audio/sound.h"
#include "scene/environment.h"
#include "scene/fire_effects.h"
#include "scene/glow_effects.h"
#include "scene/lightning_effects.h"
#include "world/weapon.h"

namespace {

constexpr double kHearingTiles = 12.0;
constexpr double kFullVolumeTiles = 1.5;

constexpr int32_t kCriticalSound[] = {261, 262};
constexpr int32_t kDeathSound[] = {265, 266};
constexpr std::array<int32_t, 5> kHurtSounds[] = {{263, 380, 381, 382, 383},
                                                  {264, 384, 385, 386, 387}};
// Male attack sounds by weapon class; the female ones follow 7 later.
constexpr std::array<int32_t, 8> kMaleAttackSounds = {267, 268, 268, 269, 270, 272, 273, 271};
constexpr int32_t kFemaleAttackOffset = 7;

// Weapons whose attack sends a visual at the target.
constexpr int32_t kStormBlade = 1044;
constexpr int32_t kLightningSword = 1042;
constexpr int32_t kFireSword = 1047;
// How far above the ground the bolt and the ball leave.
constexpr double kHandHeight = 1.5;

}  // namespace

std::optional<float> playerSoundVolume(double tiles) {
    // The negated comparison is what sends a NaN distance to the empty result.
    if (!(tiles < kHearingTiles)) {
        return std::nullopt;
    }
    if (tiles <= kFullVolumeTiles) {
        return 1.0f;
    }
    // Example: 6 tiles gives 1 - 6/12 = 0.5, and just past 1.5 tiles the volume is 0.875.
    return static_cast<float>(1.0 - tiles / kHearingTiles);
}

int32_t playerAttackSound(bool female, bool critical, WeaponClass weaponClass) {
    if (critical) {
        return kCriticalSound[female ? 1 : 0];
    }
    const auto index = static_cast<size_t>(weaponClass);
    // A class beyond the table falls back to entry 0 rather than reading past the end.
    const int32_t male = kMaleAttackSounds[index < kMaleAttackSounds.size() ? index : 0];
    // Example: a male sound of 267 becomes 274 for a female player.
    return female ? male + kFemaleAttackOffset : male;
}

int32_t playerDeathSound(bool female) {
    return kDeathSound[female ? 1 : 0];
}

std::mt19937& playerHurtEngine() {
    static std::once_flag seeded;
    // Function-local statics plus call_once seed the engine exactly once, even if the first calls
    // race.
    static std::mt19937 engine;
    std::call_once(seeded, [] {
        engine.seed(static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr))));
    });
    return engine;
}

int32_t nextPlayerHurtSound(bool female) {
    const std::array<int32_t, 5>& sounds = kHurtSounds[female ? 1 : 0];
    // The output modulo 5 picks one of the five entries, and each call advances the shared engine.
    return sounds[playerHurtEngine()() % sounds.size()];
}

void Player::playNearSound(int32_t soundIndex, const Vec3d& listener) const {
    const std::optional<float> volume = playerSoundVolume(distanceTo(listener));
    if (!volume) {
        return;
    }
    Sound sound(soundIndex, true);
    sound.play(false, *volume);
}

void Player::playWalkSound(const Vec3d& listener) {
    playNearSound(kPlayerWalkSound, listener);
}

void Player::playRunSound(const Vec3d& listener) {
    playNearSound(kPlayerRunSound, listener);
}

void Player::playAttackSound(const Vec3d& listener, bool critical) {
    playNearSound(playerAttackSound(gender != 0, critical, getWeaponClass()), listener);
}

void Player::playHurtSound(const Vec3d& listener) {
    // Only a sound that will be heard takes a draw.
    if (playerSoundVolume(distanceTo(listener))) {
        playNearSound(nextPlayerHurtSound(gender != 0), listener);
    }
}

void Player::playDeathSound(const Vec3d& listener) {
    playNearSound(playerDeathSound(gender != 0), listener);
}

void Player::playAttack(float seconds, const Vec3d& target) {
    // The base animation always runs; with no weapon, or with any weapon other than the three
    // below, no visual is added.
    Entity::playAttack(seconds, target);
    const Weapon* weapon = wieldedWeapon();
    if (weapon == nullptr) {
        return;
    }
    // Half a tile ahead along the facing.
    const Vec3d from = position + (positionAhead(1) - position) * 0.5;
    const Vec3d raised = from + Vec3d(0.0, kHandHeight, 0.0);
    TimedEffect* effect = nullptr;
    switch (weapon->getWeaponId()) {
        case kStormBlade:
            effect = new StormBladeEffect(&effectClock, from, target);
            break;
        case kLightningSword:
            effect = new LightningEffect(&effectClock, raised, target, 1.0);
            break;
        case kFireSword:
            effect = new FireballEffect(&effectClock, raised, target, 10.0, 0.2, 1.0, 0);
            break;
        default:
            // Other weapon ids return before any effect is created or added.
            return;
    }
    // The effect is handed to the Environment singleton, and this method keeps no pointer to it.
    Environment::instance()->addEffect(effect);
}
