/*
 * Moves and animates an entity. moveTo and dashAttack set a destination and a speed. updateMotion
 * runs each frame: it steps the position toward the destination along the terrain, then picks a
 * looping walk, run or idle animation. The play methods run one-shot animations on the entity's
 * own model, at a speed fitted to a requested duration; looping animations go to drawHandle
 * through loopOnDrawHandle. castText, lastDamage and the cast and damage timers set here are what
 * the drawing code reads for labels, and most play methods do nothing for corpse-like entities.
 */
#include <cmath>

#include "models/skeletal_model.h"
#include "scene/ground_image_effects.h"
#include "scene/spell/spell.h"
#include "scene/terrain.h"
#include "world/entity.h"

namespace {

// Speed of a move or dash that must end on the next frame.
constexpr double kInstantSpeed = 99999999.9;
// A play faster than this is shown at its last frame at once.
constexpr float kInstantPlay = 10000.0f;
// Moves shorter than this (tiles) are ignored.
constexpr double kMinMove = 0.1;
// Seconds after the last partial step within which an arrived entity keeps
// its walk, so a next move continues it.
constexpr double kArrivalGrace = 0.15;
// Loop speed of the walk or run that moveTo starts while the entity is frozen.
constexpr float kFrozenAnimationSpeed = 2.0f / 3.0f;

// a brought into [0, 2 pi), computed as the facing setter does: the 32-bit
// value, less or plus whole turns of the 64-bit argument.
float normalizedFacing(double a) {
    // Examples: 7.0 becomes about 0.717, -1.0 about 5.283, and -7.0 gets two turns added, about
    // 5.566.
    double f = static_cast<float>(a);
    if (f >= Entity::kTwoPi) {
        f = f - Entity::kTwoPi * std::trunc(a / Entity::kTwoPi);
    }
    if (f < 0.0) {
        f = f + Entity::kTwoPi * std::trunc(1.0 - a / Entity::kTwoPi);
    }
    return static_cast<float>(f);
}

constexpr double degrees(double d) { return d * 3.141592653589793 / 180.0; }

}  // namespace

// Only handles with a skeletal model take the animation calls here.
bool Entity::skeletal(const ModelAccess& handle) {
    return handle.getSkeletalModel() != nullptr;
}

// Centre of tile (tx, tz); height is left to setTerrain or the next motion step.
void Entity::setTilePosition(int16_t tx, int16_t tz) {
    position.x = tx + 0.5;
    position.z = tz + 0.5;
}

// Snaps the height to the new terrain at the current spot; null keeps the old height.
void Entity::setTerrain(const Terrain* newTerrain) {
    terrain = newTerrain;
    if (terrain != nullptr) {
        position.y = terrain->getHeight(position.x, position.z);
    }
}

void Entity::setFacing(double a) {
    facing = normalizedFacing(a);
}

// While moving, the angle waits for updateMotion's arrival; it is stored without normalizing.
void Entity::setFacingAfterMove(double a) {
    if (moving) {
        facingPending = true;
        pendingFacing = a;
    } else {
        facing = static_cast<float>(a);
    }
}

// The smaller of the two directed differences: facings 0.1 and 6.2 give about 0.183.
double Entity::angleTo(const Entity& other) const {
    double a = static_cast<double>(facing) - other.facing;
    double b = static_cast<double>(other.facing) - facing;
    if (a < 0.0) {
        a += kTwoPi;
    }
    if (b < 0.0) {
        b += kTwoPi;
    }
    return std::min(a, b);
}

Vec3d Entity::positionAhead(uint32_t n) const {
    Vec3d p = position;
    if (n == 0) {
        return p;
    }
    // Moves store atan2's (-pi, pi]: compare the facing in [0, 2 pi).
    const double f = normalizedFacing(facing);
    const double step = n;
    // Ten-degree dead zones around each axis: 45 degrees moves n along +x and +z, 90 only +x, and
    // 5 only +z.
    if (f > degrees(10) && f < degrees(170)) {
        p.x += step;
    } else if (f > degrees(190) && f < degrees(350)) {
        p.x -= step;
    }
    if (f > degrees(100) && f < degrees(260)) {
        p.z -= step;
    } else if (f < degrees(80) || f > degrees(280)) {
        p.z += step;
    }
    return p;
}

double Entity::distanceTo(const Vec3d& point) const {
    // Chebyshev distance on the ground with height ignored: offsets of 3 and 4 give 4.
    return std::max(std::fabs(point.x - position.x), std::fabs(point.z - position.z));
}

double Entity::distanceToEntity(const Entity& other) const {
    return distanceTo(other.position);
}

Vec3d Entity::getTargetPosition() const {
    return moving ? destination : position;
}

CharAnimType Entity::moveType() const {
    // Running needs both runMode and a nonzero sp.
    const bool run = runMode && sp != 0;
    if (battleMode) {
        return run ? CharAnimType::RUN_BATTLE : CharAnimType::WALK_BATTLE;
    }
    return run ? CharAnimType::RUN_PEACE : CharAnimType::WALK_PEACE;
}

// A non-skeletal handle is left alone, and inAction and charging stay as they are.
void Entity::loopOnDrawHandle(CharAnimType type, float speed) {
    if (!skeletal(*drawHandle)) {
        return;
    }
    drawHandle->setAnimationSpeed(speed);
    drawHandle->setAnimation(drawHandle->getAnimationIndexForType(type));
    inAction = false;
    charging = false;
}

void Entity::moveTo(const Vec3d& target, const Terrain* newTerrain, double seconds) {
    // The terrain is taken even when the move is rejected below.
    terrain = newTerrain;
    if (!std::isfinite(target.x) || !std::isfinite(target.z)) {
        return;
    }
    const double d = Vec3d(target.x - position.x, 0.0, target.z - position.z).length();
    // Moves shorter than kMinMove change nothing: no facing, timer or animation.
    if (d < kMinMove) {
        return;
    }
    charging = false;
    const Vec3d way = Vec3d(target.x - position.x, 0.0, target.z - position.z).normalized();
    if (way.z != 0.0) {
        // atan2(x, z) makes facing 0 point along +z; a purely sideways move takes pi/2 for +x and
        // 3 pi/2 for -x.
        facing = static_cast<float>(std::atan2(way.x, way.z));
    } else {
        facing = way.x > 0.0 ? 1.5707964f : 4.712389f;
    }
    // With the clock restarted and lastStepTime at 0, updateMotion's first dt is the time since
    // this call.
    lastStepTime = 0.0;
    moving = true;
    motionClock.restart();
    destination = Vec3d(target.x, 0.0, target.z);
    // 3 tiles in 1.5 s gives 2 tiles per second; zero or negative seconds ends the move on the
    // next update.
    moveSpeed = seconds > 0.0 ? d / seconds : kInstantSpeed;
    const float speed = isFrozen() ? kFrozenAnimationSpeed : 1.0f;
    // A corpse still slides to the target but keeps its animation.
    if (corpseLike()) {
        return;
    }
    animation = moveType();
    loopOnDrawHandle(animation, speed);
}

void Entity::updateMotion() {
    const double now = motionClock.getSeconds();
    // lastStepTime advances only on partial steps, so after arrival dt keeps growing.
    const double dt = now - lastStepTime;
    if (dt > 0.0 && moving) {
        const double step = moveSpeed * dt;
        const Vec3d ground(position.x, 0.0, position.z);
        const Vec3d way = destination - ground;
        const double d = way.length();
        // On arrival the entity snaps to the destination and its terrain height, keeping the old
        // height without terrain.
        if (step >= d) {
            const double height = position.y;
            position = destination;
            position.y = terrain != nullptr ? terrain->getHeight(position.x, position.z) : height;
            if (facingPending) {
                moving = false;
                facingPending = false;
                facing = static_cast<float>(pendingFacing);
            } else if (dt > kArrivalGrace) {
                moving = false;
            }
        } else {
            position += way.normalized() * step;
            if (terrain != nullptr) {
                position.y = terrain->getHeight(position.x, position.z);
            }
            lastStepTime = now;
        }
    }
    // Corpses keep their animation; a one-shot animation plays out before a loop replaces it.
    const bool once = model.isPlayOnce();
    if (corpseLike()) {
        if (once) {
            inAction = false;
            charging = false;
        }
        return;
    }
    if (once) {
        if (!model.isAnimationFinished()) {
            return;
        }
        inAction = false;
        charging = false;
    }
    if (moving) {
        animation = moveType();
    } else {
        animation = battleMode ? CharAnimType::IDLE_BATTLE : CharAnimType::IDLE_PEACE;
    }
    loopOnDrawHandle(animation, 1.0f);
}

void Entity::playTimed(CharAnimType type, float seconds) {
    const double duration = model.getDurationForType(type);
    // animation is recorded even when the model isn't skeletal.
    animation = type;
    if (!skeletal(model)) {
        return;
    }
    model.playAnimationOnce(model.getAnimationIndexForType(type));
    // Fits the clip to the requested time: 1.2 s of clip in 0.6 s gives speed 2.0.
    const auto speed = static_cast<float>(duration / seconds);
    // A zero request (or 0 / 0) shows the end at once rather than dividing.
    if (!(speed <= kInstantPlay)) {
        model.setAnimationTime(duration);
    } else {
        model.setAnimationSpeed(speed);
    }
}

void Entity::playAtSpeed(CharAnimType type, float speed) {
    animation = type;
    if (!skeletal(model)) {
        return;
    }
    model.playAnimationOnce(model.getAnimationIndexForType(type));
    // Above kInstantPlay, the clip jumps straight to its end.
    if (speed > kInstantPlay) {
        model.setAnimationTime(model.getDurationForType(type));
    } else {
        model.setAnimationSpeed(speed);
    }
}

void Entity::playAttack(float seconds, const Vec3d&) {
    if (corpseLike()) {
        return;
    }
    inAction = true;
    playTimed(CharAnimType::ATTACK, seconds);
}

void Entity::playFireArrow(float seconds) {
    if (corpseLike()) {
        return;
    }
    inAction = true;
    playTimed(CharAnimType::FIRE_ARROW, seconds);
}

void Entity::playGreet(float seconds) {
    if (corpseLike()) {
        return;
    }
    inAction = true;
    playTimed(CharAnimType::GREET, seconds);
}

void Entity::playCast(double seconds) {
    charging = false;
    spellReady = false;
    if (corpseLike()) {
        return;
    }
    playTimed(CharAnimType::CAST, static_cast<float>(seconds));
}

void Entity::playPickUp(float seconds) {
    if (corpseLike()) {
        return;
    }
    playTimed(CharAnimType::PICK_UP, seconds);
}

void Entity::playCharge(uint32_t spellId, float seconds, const Terrain* starTerrain) {
    if (corpseLike()) {
        return;
    }
    charging = true;
    playTimed(CharAnimType::CHARGE_SPELL, seconds);
    // Shows the spell name with ! as cast text; pushing damageTimer past its window hides any
    // damage number.
    castText = Spell(static_cast<int32_t>(spellId)).getName() + "!";
    castTimer.restart();
    damageTimer.setSeconds(2.0 * DAMAGE_NUMBER_SECONDS);
    // Ids from 85 up also get a star effect timed by castTimer.
    if (spellId >= 85) {
        model.setCastStarEffect(new CastStarEffect(&castTimer, 1.0, 283, 0.1, 1, 1, starTerrain,
                                                   position, 0.05, 0.0f, 2.0f, 0.001, 0.6, 0.9,
                                                   1.0f, 1.0f, 1.0f, 1.0f));
    }
}

void Entity::dashAttack(float seconds, const Terrain* newTerrain, const Vec3d& target) {
    terrain = newTerrain;
    if (corpseLike() || !std::isfinite(target.x) || !std::isfinite(target.z)) {
        return;
    }
    inAction = true;
    playTimed(CharAnimType::ATTACK, seconds);
    lastStepTime = 0.0;
    moving = true;
    motionClock.restart();
    destination = Vec3d(target.x, 0.0, target.z);
    const double d = Vec3d(target.x - position.x, 0.0, target.z - position.z).length();
    // Eight times the plain speed, so the dash ends in an eighth of the attack: 2 tiles in 0.8 s
    // gives 20 tiles per second.
    moveSpeed = seconds > 0.0f ? 8.0 * d / seconds : kInstantSpeed;
}

void Entity::showDamage(int32_t damage, float speed) {
    lastDamage = damage;
    charging = false;
    if (!corpseLike()) {
        playAtSpeed(CharAnimType::TAKE_DAMAGE, speed);
    }
    damageTimer.restart();
    // Pushing castTimer past the timeout hides any cast text; the damage number shows even for
    // corpses.
    castTimer.setSeconds(2.0 * castTimeout());
}

void Entity::showCastFailed(float speed) {
    charging = false;
    spellReady = false;
    if (corpseLike()) {
        return;
    }
    playAtSpeed(CharAnimType::TAKE_DAMAGE, speed);
    castText = "* FAILED *";
    castTimer.restart();
    // Hides the damage number, so only the failure cast text shows.
    damageTimer.setSeconds(2.0 * DAMAGE_NUMBER_SECONDS);
}

void Entity::die(int32_t damage) {
    setHp(0);
    // The qualified call runs Entity's own showDeath without virtual dispatch.
    Entity::showDeath(damage);
}

void Entity::showDeath(int32_t damage) {
    lastDamage = damage;
    playAtSpeed(CharAnimType::DIE, 1.0f);
    damageTimer.restart();
}

void Entity::setDeadPose() {
    // A speed above kInstantPlay puts the model at the last frame of DIE at once.
    playAtSpeed(CharAnimType::DIE, kInstantPlay * 2.0f);
}

void Entity::refreshModel() {
    if (corpseLike()) {
        // A corpse already in DIE or SPECIAL1 keeps its pose; any other corpse is posed dead.
        if (animation != CharAnimType::DIE && animation != CharAnimType::SPECIAL1) {
            Entity::setDeadPose();
        }
    } else {
        loopOnDrawHandle(animation, 1.0f);
    }
    // The next draw or prepareDraw initializes the model.
    needsInit = true;
}

void Entity::setAnimation(CharAnimType type, float speed) {
    playAtSpeed(type, speed);
}

// Unlike setAnimation, which plays once on the entity's model, this loops on drawHandle.
void Entity::setViewAnimation(CharAnimType type, float speed) {
    animation = type;
    loopOnDrawHandle(type, speed);
}
