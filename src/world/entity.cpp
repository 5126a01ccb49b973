/*
 * Implements the shared core of every world creature: its pick id, copies, vitals, status effects
 * and their ground visuals. Each constructor takes a fresh object id from ShaderMgr, and the
 * destructor gives it back; the entity's own model carries that id. Effects are stored as absolute
 * end times on effectClock. applyEffect writes them and attaches or clears the model's ground and
 * poisoned visuals, and the queries compare an end time with the clock reading. Vitals are
 * unsigned and checked against the virtual maxima, and reaching 0 hp clears every effect.
 */
#include "world/entity.h"

#include <algorithm>
#include <iostream>

#include "gfx/shader_mgr.h"
#include "scene/ground_image_effects.h"

namespace {

// Seconds used when a damage number or cast text must not show: twice the
// damage number's lifetime.
constexpr double kHiddenNumberSeconds = 2.0 * Entity::DAMAGE_NUMBER_SECONDS;

// One ground visual's fixed look.
struct GroundLook {
    int32_t image;
    double framesPerSecond;
    uint64_t columns;
    uint64_t rows;
    double height;
    float startSize;
    float endSize;
    double fadeIn;
    double fadeOut;
    std::array<float, 4> colour;
};

// The same grow time applies to every look, so makeGroundEffect passes it directly and it is not a
// GroundLook field.
constexpr double kGrowSeconds = 0.5;

// Creates the effect with new and returns it without keeping it; the callers hand it straight to
// the model. The effect is given the entity's effectClock, the same clock the end times are read
// on.
template <typename Effect>
TimedEffect* makeGroundEffect(Timer* clock, double seconds, const Vec3d& at, const GroundLook& g) {
    return new Effect(clock, seconds, g.image, g.framesPerSecond, g.columns, g.rows, nullptr, at,
                      g.height, g.startSize, g.endSize, kGrowSeconds, g.fadeIn, g.fadeOut,
                      g.colour[0], g.colour[1], g.colour[2], g.colour[3]);
}

// Poisoned is the only look with height 1.0, a start size above 0 and an alpha below 1; every
// protection starts from size 0.
constexpr GroundLook kPoisoned{331, 20, 8, 4, 1.0, 0.5f, 1.2f, 0.05, 0.95, {0.3f, 1.0f, 0.3f, 0.5f}};
constexpr GroundLook kMagic{327, 20, 4, 4, 0.05, 0.0f, 1.0f, 0.1, 0.9, {0.7f, 1.0f, 1.0f, 1.0f}};
constexpr GroundLook kAbsolute{327, 20, 4, 4, 0.05, 0.0f, 1.1f, 0.1, 0.9, {1.0f, 1.0f, 1.0f, 1.0f}};
// The two shields differ only in end size (1.8 against 2.2). Magic and absolute differ in end size
// (1.0 against 1.1) and colour.
constexpr GroundLook kShield{292, 30, 4, 4, 0.05, 0.0f, 1.8f, 0.1, 0.9, {1.0f, 1.0f, 1.0f, 1.0f}};
constexpr GroundLook kGreatShield{292, 30, 4, 4, 0.05, 0.0f, 2.2f, 0.1, 0.9, {1.0f, 1.0f, 1.0f, 1.0f}};
constexpr GroundLook kArrows{310, 60, 8, 4, 0.05, 0.0f, 1.4f, 0.1, 0.9, {1.0f, 1.0f, 1.0f, 1.0f}};

// Room left below a maximum; 0 when the value is at or above it.
uint32_t roomBelow(uint32_t value, uint32_t maximum) {
    // Example: value 90 with maximum 100 gives 10, and value 120 gives 0 rather than wrapping.
    return value < maximum ? maximum - value : 0;
}

// The gain rule of healHp, addMp and addSp: n is compared with the room
// left, so a huge n cannot wrap the sum.
uint32_t gain(uint32_t& value, uint32_t maximum, uint32_t n) {
    // Example: hp 95, max 100, n 10 gives room 5, so hp becomes 100 and 5 is returned; n 3 gives
    // hp 98 and returns 3. A value already above the maximum is lowered to it for any n above 0,
    // and 0 is returned.
    const uint32_t room = roomBelow(value, maximum);
    if (n > room) {
        value = maximum;
        return room;
    }
    value += n;
    return n;
}

}  // namespace

// pickId is declared before model, so it is already set when model's initializer reads it. Taking
// model's address for drawHandle before model is built is fine because only the address is used.
Entity::Entity(const std::string& name_)
    : name(name_),
      pickId(static_cast<uint32_t>(ShaderMgr::instance()->allocObjId())),
      drawHandle(&model),
      model(0, static_cast<int32_t>(pickId)) {
    // Starting past the number's lifetime means a new entity draws no damage number.
    damageTimer.setSeconds(kHiddenNumberSeconds);
}

// Copies state but not effectClock, motionClock, castTimer or chatTimer, and leaves castText and
// chatText empty. End times are copied as they are, so they stay relative to other's clock until
// rebaseEndTimes shifts them.
Entity::Entity(const Entity& other)
    : name(other.name),
      position(other.position),
      facing(other.facing),
      town(other.town),
      battleMode(other.battleMode),
      hostile(other.hostile),
      hp(other.hp),
      mp(other.mp),
      sp(other.sp),
      pretendingCorpse(other.pretendingCorpse),
      protectionKind(other.protectionKind),
      protectionEnd(other.protectionEnd),
      protectionValue(other.protectionValue),
      poisonEnd(other.poisonEnd),
      poisonValue(other.poisonValue),
      illusionEnd(other.illusionEnd),
      reversedMovementEnd(other.reversedMovementEnd),
      effect21End(other.effect21End),
      confusedEnd(other.confusedEnd),
      effect24End(other.effect24End),
      pulseEnd(other.pulseEnd),
      heldEnd(other.heldEnd),
      paralyzedEnd(other.paralyzedEnd),
      frozenEnd(other.frozenEnd),
      invisibleEnd(other.invisibleEnd),
      terrain(other.terrain),
      lastStepTime(other.lastStepTime),
      moveSpeed(other.moveSpeed),
      moving(other.moving),
      inAction(other.inAction),
      charging(other.charging),
      preparedSpell(other.preparedSpell),
      spellReady(other.spellReady),
      lastDamage(other.lastDamage),
      runMode(other.runMode),
      facingPending(other.facingPending),
      destination(other.destination),
      pendingFacing(other.pendingFacing),
      needsInit(other.needsInit),
      pickId(static_cast<uint32_t>(ShaderMgr::instance()->allocObjId())),
      direction(other.direction),
      drawHandle(&model),
      animation(other.animation),
      alpha(other.alpha),
      model(other.model, static_cast<int32_t>(pickId)) {
    // A copy with the id -1 would otherwise keep the source's id.
    model.setObjectId(static_cast<int32_t>(pickId));
    // Copies the timer reading, so a damage number in flight keeps its remaining life.
    damageTimer.setSeconds(other.damageTimer.getSeconds());
    if (animation == CharAnimType::DIE) {
        // Inside a constructor, virtual dispatch would reach Entity's version anyway, so the
        // qualified call changes nothing here.
        Entity::setDeadPose();
    }
}

// Takes the same state as the copy constructor plus castText and chatText. It keeps this entity's
// pickId and all four clocks.
Entity& Entity::operator=(const Entity& other) {
    if (this == &other) {
        return *this;
    }
    copyState(other);
    protectionValue = other.protectionValue;
    poisonValue = other.poisonValue;
    terrain = other.terrain;
    lastStepTime = other.lastStepTime;
    moveSpeed = other.moveSpeed;
    moving = other.moving;
    inAction = other.inAction;
    charging = other.charging;
    preparedSpell = other.preparedSpell;
    spellReady = other.spellReady;
    lastDamage = other.lastDamage;
    runMode = other.runMode;
    facingPending = other.facingPending;
    destination = other.destination;
    pendingFacing = other.pendingFacing;
    needsInit = other.needsInit;
    direction = other.direction;
    {
        // Builds the copy with this entity's id first, so the assigned model never carries other's
        // id.
        ModelAccess copy(other.model, static_cast<int32_t>(pickId));
        copy.setObjectId(static_cast<int32_t>(pickId));
        model = copy;
    }
    // Points drawHandle back at the own model, whatever it pointed at before.
    drawHandle = &model;
    animation = other.animation;
    if (animation == CharAnimType::DIE) {
        // The qualified call runs Entity's version, not a subclass override.
        Entity::setDeadPose();
    }
    damageTimer.setSeconds(other.damageTimer.getSeconds());
    castText = other.castText;
    alpha = other.alpha;
    chatText = other.chatText;
    return *this;
}

// Returns the id that either constructor took, one per live entity.
Entity::~Entity() {
    ShaderMgr::instance()->releaseObjId(pickId);
}

// protectionValue and poisonValue are not taken here; operator= copies them separately.
void Entity::copyState(const Entity& other) {
    name = other.name;
    position = other.position;
    facing = other.facing;
    town = other.town;
    battleMode = other.battleMode;
    hostile = other.hostile;
    hp = other.hp;
    mp = other.mp;
    sp = other.sp;
    pretendingCorpse = other.pretendingCorpse;
    protectionKind = other.protectionKind;
    protectionEnd = other.protectionEnd;
    poisonEnd = other.poisonEnd;
    illusionEnd = other.illusionEnd;
    reversedMovementEnd = other.reversedMovementEnd;
    effect21End = other.effect21End;
    confusedEnd = other.confusedEnd;
    effect24End = other.effect24End;
    pulseEnd = other.pulseEnd;
    heldEnd = other.heldEnd;
    paralyzedEnd = other.paralyzedEnd;
    frozenEnd = other.frozenEnd;
    invisibleEnd = other.invisibleEnd;
}

// Example: own clock 100, source clock 40, shift 60. A source end of 50 (10 s left) becomes 110,
// still 10 s left.
void Entity::rebaseEndTimes(const Entity& source) {
    const double shift = effectClock.getSeconds() - source.effectClock.getSeconds();
    // The same twelve end times that copyState copies. An end of 0 becomes own - source, which is
    // in the past whenever the source clock reads above 0.
    for (double* end : {&protectionEnd, &poisonEnd, &illusionEnd, &reversedMovementEnd,
                        &effect21End, &confusedEnd, &effect24End, &pulseEnd, &heldEnd,
                        &paralyzedEnd, &frozenEnd, &invisibleEnd}) {
        *end += shift;
    }
}

// Setting 0 clears the effects, as takeDamage does on reaching 0.
void Entity::setHp(uint32_t n) {
    hp = std::min(n, getMaxHp());
    if (hp == 0) {
        clearEffects();
    }
}

void Entity::takeDamage(uint32_t n) {
    // The comparison is strict, so damage equal to hp reaches 0 and clears effects. Example: hp 10
    // with n 10 gives 0.
    if (hp > n) {
        hp -= n;
        return;
    }
    hp = 0;
    clearEffects();
}

uint32_t Entity::healHp(uint32_t n) {
    // A dead or pretending entity gains nothing and returns 0; otherwise the amount actually added
    // is returned.
    return corpseLike() ? 0 : gain(hp, getMaxHp(), n);
}

void Entity::setMp(uint32_t n) {
    mp = std::min(n, getMaxMp());
}

uint32_t Entity::spendMp(uint32_t n) {
    // Returns the mp left, not the amount spent. Example: mp 5 with n 8 gives 0 and returns 0.
    mp = mp > n ? mp - n : 0;
    return mp;
}

uint32_t Entity::addMp(uint32_t n) {
    return corpseLike() ? 0 : gain(mp, getMaxMp(), n);
}

void Entity::setSp(uint32_t n) {
    sp = std::min(n, getMaxSp());
}

uint32_t Entity::spendSp(uint32_t n) {
    sp = sp > n ? sp - n : 0;
    return sp;
}

uint32_t Entity::addSp(uint32_t n) {
    return corpseLike() ? 0 : gain(sp, getMaxSp(), n);
}

// These defaults suit an entity without light, guild, id or reputation; subclasses override them.
void Entity::setLightTime(double) {}
std::string Entity::getGuildName() const { return {}; }
std::string Entity::getSideName() const { return townName(town); }
bool Entity::isMiningRock() const { return false; }
bool Entity::isFishingSpot() const { return false; }
// Only hp counts here; corpseLike also counts pretendingCorpse.
bool Entity::isDead() const { return hp == 0; }
double Entity::getCastDelay() const { return 0.1; }
int32_t Entity::getReputation() const { return 0; }
bool Entity::hasPulseTint() const { return active(pulseEnd); }
bool Entity::isInvisible() const { return active(invisibleEnd); }
bool Entity::isAdminInvisible() const { return false; }
bool Entity::canCriticalAttack() const { return true; }
std::string Entity::getName() const { return {}; }
int32_t Entity::getId() const { return -1; }
bool Entity::isNamed(const std::string&) const { return false; }
bool Entity::hasId(int32_t) const { return false; }
std::string Entity::getAttributeName() const { return {}; }
void Entity::setGuild(const std::string&) {}
void Entity::leaveGuild() {}
int32_t Entity::getArrowType() const { return 165; }
void Entity::useArrow() {}
void Entity::setPosition(const Vec3d& v) { position = v; }

// The public fields can hold more than the maximum; the getters cap the value they report without
// changing the field.
uint32_t Entity::getHp() const { return std::min(hp, getMaxHp()); }
uint32_t Entity::getMp() const { return std::min(mp, getMaxMp()); }
uint32_t Entity::getSp() const { return std::min(sp, getMaxSp()); }

// Clears both model visuals and all twelve end times, along with the protection kind and
// pretendingCorpse.
void Entity::clearEffects() {
    model.clearGroundEffect();
    model.clearPoisonedEffect();
    protectionKind = 0;
    protectionEnd = 0.0;
    poisonEnd = 0.0;
    for (double* end : {&illusionEnd, &reversedMovementEnd, &effect21End, &confusedEnd,
                        &effect24End, &pulseEnd, &heldEnd, &paralyzedEnd, &frozenEnd,
                        &invisibleEnd}) {
        *end = 0.0;
    }
    pretendingCorpse = false;
}

// Each case builds the type and look for one of the five protection kinds. Any other kind returns
// before touching the model.
void Entity::attachGroundVisual(uint32_t kind, double seconds) {
    Timer* clock = &effectClock;
    TimedEffect* effect = nullptr;
    switch (kind) {
        case 5:
            effect = makeGroundEffect<ProtectionFromMagicGroundEffect>(clock, seconds, position, kMagic);
            break;
        case 6:
            effect = makeGroundEffect<AbsoluteMagicProtectionGroundEffect>(clock, seconds, position,
                                                                           kAbsolute);
            break;
        case 8:
            effect = makeGroundEffect<DefenseShieldGroundEffect>(clock, seconds, position, kShield);
            break;
        case 9:
            effect = makeGroundEffect<GreatDefenseShieldGroundEffect>(clock, seconds, position,
                                                                      kGreatShield);
            break;
        case 10:
            effect = makeGroundEffect<ProtectionFromArrowGroundEffect>(clock, seconds, position, kArrows);
            break;
        default:
            return;
    }
    model.setGroundEffect(effect);
}

void Entity::attachPoisonedVisual(double seconds) {
    model.setPoisonedEffect(makeGroundEffect<PoisonedEffect>(&effectClock, seconds, position, kPoisoned));
}

void Entity::applyEffect(EffectId id, double seconds) {
    // Ids outside 1..28 are reported and ignored. Example of the end time: now 50 with seconds 12
    // gives end 62. Zero or negative seconds give an end not ahead of now, which reads as
    // inactive.
    if (id == 0 || id > 28) {
        std::cerr << "error: wrong eff " << id << std::endl;
        return;
    }
    const double now = effectClock.getSeconds();
    const double end = now + seconds;
    switch (id) {
        case 2:
            poisonEnd = end;
            // poisonEnd is written either way. With no time left, only the visual is removed.
            if (seconds > 0.0) {
                attachPoisonedVisual(seconds);
            } else {
                model.clearPoisonedEffect();
            }
            break;
        case 3:
            // Cures only a running poison; an expired poisonEnd is left as it is.
            if (poisonEnd > now) {
                poisonEnd = 0.0;
                model.clearPoisonedEffect();
            }
            break;
        case 5:
        case 6:
        case 8:
        case 9:
        case 10:
            // The kind and end are always stored, so a new protection replaces the previous one.
            if (seconds > 0.0) {
                attachGroundVisual(id, seconds);
            } else {
                model.clearGroundEffect();
            }
            protectionKind = id;
            protectionEnd = end;
            break;
        case 7: pulseEnd = end; break;
        case 11:
            // Each of 11 and 12 zeroes the other's end, so at most one of the two runs.
            paralyzedEnd = 0.0;
            heldEnd = end;
            break;
        case 12:
            heldEnd = 0.0;
            paralyzedEnd = end;
            break;
        // 13, 14, 16 and 26 end their effects at once.
        case 13: heldEnd = 0.0; break;
        case 14: paralyzedEnd = 0.0; break;
        case 15: invisibleEnd = end; break;
        case 16: invisibleEnd = 0.0; break;
        case 18: frozenEnd = end; break;
        case 19: illusionEnd = end; break;
        case 20: reversedMovementEnd = end; break;
        case 21: effect21End = end; break;
        case 22: confusedEnd = end; break;
        case 23:
            // Like clearEffects, but it keeps invisibleEnd and pretendingCorpse and also resets
            // the light time.
            protectionKind = 0;
            protectionEnd = 0.0;
            poisonEnd = 0.0;
            for (double* e : {&illusionEnd, &reversedMovementEnd, &effect21End, &confusedEnd,
                              &effect24End, &pulseEnd, &heldEnd, &paralyzedEnd, &frozenEnd}) {
                *e = 0.0;
            }
            setLightTime(0.0);
            model.clearGroundEffect();
            model.clearPoisonedEffect();
            break;
        case 24: effect24End = end; break;
        case 26: frozenEnd = 0.0; break;
        // Passes the seconds themselves to setLightTime, not an end time.
        case 28: setLightTime(seconds); break;
        default: break;  // 1, 4, 17, 25, 27: accepted, no effect
    }
}

uint32_t Entity::getProtectionKind() const {
    // Uses >=, so the kind reads 0 from the end instant on, matching active().
    return effectClock.getSeconds() >= protectionEnd ? 0 : protectionKind;
}

uint8_t Entity::getDefenseShieldValue() const {
    // Reports the value only for kinds 8 and 9 while they run.
    return active(protectionEnd) && (protectionKind == 8 || protectionKind == 9) ? protectionValue
                                                                                 : 0;
}

bool Entity::hasProtectionFromArrows() const { return active(protectionEnd) && protectionKind == 10; }
bool Entity::hasProtectionFromMagic() const { return active(protectionEnd) && protectionKind == 5; }
bool Entity::hasAbsoluteMagicProtection() const { return active(protectionEnd) && protectionKind == 6; }
bool Entity::hasDefenseShield() const { return active(protectionEnd) && protectionKind == 8; }
bool Entity::hasGreatDefenseShield() const { return active(protectionEnd) && protectionKind == 9; }

bool Entity::consumeInvisibleEnd() {
    if (isInvisible()) {
        return false;
    }
    // Ends at or below 1.0 give false and are kept. Zeroing a larger end makes the next call
    // return false.
    if (invisibleEnd > 1.0) {
        invisibleEnd = 0.0;
        return true;
    }
    return false;
}

void Entity::setPretendingCorpse(bool on) {
    pretendingCorpse = on;
    // Turning pretending off leaves invisibility as it is.
    if (on) {
        invisibleEnd = 0.0;
    }
}

void Entity::setPreparedSpell(uint32_t spellId) {
    preparedSpell = spellId;
    // clearPreparedSpell only drops this flag and keeps preparedSpell.
    spellReady = true;
}

std::string Entity::townName(Town t) {
    switch (t) {
        case 1: return "Ecdelton";
        case 2: return "Arbranau";
        default: return "Drifter";
    }
}
