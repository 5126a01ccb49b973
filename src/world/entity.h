#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/binary_data.h"
#include "core/timer.h"
#include "core/vec3d.h"
#include "models/char_anim_type.h"
#include "models/model_access.h"

class Terrain;
class VariableSizeTextGfx;

// 0 none, 1 and 2 the two towns.
using Town = uint8_t;
// A status effect id, 1..28 (applyEffect).
using EffectId = uint32_t;

// One overhead text as a draw would place it: the text, the anchor the
// text frame's lower edge is centred on (world units), the frame's size and
// the colour. visible false: nothing is drawn this time.
struct OverheadText {
    bool visible = false;
    std::string text;
    Vec3d anchor;
    double width = 0.0;
    double height = 0.0;
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
};

// The base of every creature in the world (players, NPCs, mining rocks and
// fishing spots): name, place and facing, town and stance, the three vitals,
// the status effects as end times on the entity's own effectClock with their
// ground visuals, the current move and animation, the texts over the head
// and the entity's own model handle.
//
// Threads: construction, copies, records and destruction make no GL call
// and may run on a network thread (object ids come from the thread-safe
// ShaderMgr allocator); everything else, prepareDraw and draw included, runs
// on the main thread. No locks: an entity belongs to the thread holding it.
class Entity {
public:
    static constexpr double DAMAGE_NUMBER_SECONDS = 1.5;
    static constexpr double kPi = 3.141592653589793;
    static constexpr double kTwoPi = 6.283185307179586;

    explicit Entity(const std::string& name);
    Entity(const Entity& other);
    Entity& operator=(const Entity& other);
    virtual ~Entity();

    // The records of this entity: what is sent for it, and the visible one.
    [[nodiscard]] virtual BinaryData getBinary() = 0;
    [[nodiscard]] virtual BinaryData getBaseBinary() = 0;

    // Vitals, unsigned throughout; never below 0 nor above the maxima.
    virtual void setHp(uint32_t n);
    virtual void takeDamage(uint32_t n);
    virtual uint32_t healHp(uint32_t n);
    virtual void setMp(uint32_t n);
    virtual uint32_t spendMp(uint32_t n);
    virtual uint32_t addMp(uint32_t n);
    virtual void setSp(uint32_t n);
    virtual uint32_t spendSp(uint32_t n);
    virtual uint32_t addSp(uint32_t n);
    virtual void setLightTime(double seconds);
    [[nodiscard]] virtual std::string getGuildName() const;
    [[nodiscard]] virtual std::string getSideName() const;
    [[nodiscard]] virtual bool isMiningRock() const;
    [[nodiscard]] virtual bool isFishingSpot() const;
    [[nodiscard]] virtual bool isDead() const;
    [[nodiscard]] virtual uint32_t getMaxHp() const = 0;
    [[nodiscard]] virtual uint32_t getMaxMp() const = 0;
    [[nodiscard]] virtual uint32_t getMaxSp() const = 0;
    // Reach in tiles.
    [[nodiscard]] virtual double getAttackRange(bool critical) const = 0;
    // Seconds of one attack.
    [[nodiscard]] virtual double getAttackDuration() const = 0;
    [[nodiscard]] virtual double getCastDelay() const;
    [[nodiscard]] virtual int32_t getReputation() const;
    [[nodiscard]] virtual bool hasPulseTint() const;
    [[nodiscard]] virtual bool isInvisible() const;
    [[nodiscard]] virtual bool isAdminInvisible() const;
    [[nodiscard]] virtual bool hasCorpseFlag() const = 0;
    [[nodiscard]] virtual bool canCriticalAttack() const;
    [[nodiscard]] virtual std::string getName() const;
    [[nodiscard]] virtual int32_t getId() const;
    [[nodiscard]] virtual bool isNamed(const std::string& text) const;
    [[nodiscard]] virtual bool hasId(int32_t id) const;
    [[nodiscard]] virtual bool isFull() const = 0;
    [[nodiscard]] virtual bool canEat() const = 0;
    [[nodiscard]] virtual std::string getAttributeName() const;
    virtual void setGuild(const std::string& guild);
    virtual void leaveGuild();
    [[nodiscard]] virtual bool isRangedAttacker() const = 0;
    [[nodiscard]] virtual int32_t getArrowType() const;
    virtual void useArrow();
    // Motion and plays (entity_motion.cpp).
    virtual void updateMotion();
    virtual void moveTo(const Vec3d& target, const Terrain* newTerrain, double seconds);
    virtual void playAttack(float seconds, const Vec3d& target);
    virtual void dashAttack(float seconds, const Terrain* newTerrain, const Vec3d& target);
    virtual void die(int32_t damage);
    virtual void showDeath(int32_t damage);
    virtual void setDeadPose();
    // Drawing (entity_draw.cpp); main thread.
    virtual void prepareDraw();
    virtual void draw();
    // Height of the overhead texts above the feet, tiles.
    [[nodiscard]] virtual double getLabelHeight() const = 0;
    virtual void setPosition(const Vec3d& v);
    virtual void refreshModel();
    // Sounds, with the listener's position.
    virtual void playWalkSound(const Vec3d& listener) = 0;
    virtual void playRunSound(const Vec3d& listener) = 0;
    virtual void playAttackSound(const Vec3d& listener, bool critical) = 0;
    virtual void playHurtSound(const Vec3d& listener) = 0;
    virtual void playDeathSound(const Vec3d& listener) = 0;
    // Record readers: true when every field was read.
    virtual bool load(BinaryData& record) = 0;
    virtual bool loadBase(BinaryData& record) = 0;

    // Takes another entity's name, place, flags, vitals and effects (end
    // times unchanged); nothing else.
    void copyState(const Entity& other);

    // Vitals limited to their maxima.
    [[nodiscard]] uint32_t getHp() const;
    [[nodiscard]] uint32_t getMp() const;
    [[nodiscard]] uint32_t getSp() const;

    // Status effects; "now" is the effectClock reading.
    void applyEffect(EffectId id, double seconds);
    void clearEffects();
    void clearHeld() { heldEnd = 0.0; }
    void clearParalyzed() { paralyzedEnd = 0.0; }
    // 0 once the protection's end has passed.
    [[nodiscard]] uint32_t getProtectionKind() const;
    [[nodiscard]] uint8_t getDefenseShieldValue() const;
    [[nodiscard]] bool hasProtectionFromArrows() const;
    [[nodiscard]] bool hasProtectionFromMagic() const;
    [[nodiscard]] bool hasAbsoluteMagicProtection() const;
    [[nodiscard]] bool hasDefenseShield() const;
    [[nodiscard]] bool hasGreatDefenseShield() const;
    [[nodiscard]] bool isPoisoned() const { return active(poisonEnd); }
    [[nodiscard]] bool isHeld() const { return active(heldEnd); }
    [[nodiscard]] bool isParalyzed() const { return active(paralyzedEnd); }
    [[nodiscard]] bool isFrozen() const { return active(frozenEnd); }
    [[nodiscard]] bool hasIllusion() const { return active(illusionEnd); }
    [[nodiscard]] bool isMovementReversed() const { return active(reversedMovementEnd); }
    [[nodiscard]] bool hasEffect21() const { return active(effect21End); }
    [[nodiscard]] bool isConfused() const { return active(confusedEnd); }
    [[nodiscard]] bool hasEffect24() const { return active(effect24End); }
    // True once, when an invisibility has run out.
    bool consumeInvisibleEnd();
    // Pretending also ends an invisibility.
    void setPretendingCorpse(bool on);

    void setPreparedSpell(uint32_t spellId);
    void clearPreparedSpell() { spellReady = false; }

    // "Ecdelton" for 1, "Arbranau" for 2, "Drifter" for anything else.
    [[nodiscard]] static std::string townName(Town t);

    // Positions and facing (entity_motion.cpp). Facings in radians, 0 facing
    // +z and pi/2 facing +x.
    void setTilePosition(int16_t tx, int16_t tz);
    void setTerrain(const Terrain* newTerrain);
    // Stores a normalised into [0, 2 pi).
    void setFacing(double a);
    void setFacingAfterMove(double a);
    void setDirection(const Vec3d& v) { direction = v; }
    [[nodiscard]] double angleTo(const Entity& other) const;
    // The place n tiles ahead along the facing, on the eight tile directions.
    [[nodiscard]] Vec3d positionAhead(uint32_t n) const;
    // Tile distance: the larger of the x and z differences.
    [[nodiscard]] double distanceTo(const Vec3d& point) const;
    [[nodiscard]] double distanceToEntity(const Entity& other) const;
    [[nodiscard]] Vec3d getTargetPosition() const;
    void stopMoving() { moving = false; }
    void setRunMode(bool on) { runMode = on; }
    [[nodiscard]] bool isRunning() const { return runMode && sp > 0; }

    void playFireArrow(float seconds);
    void playGreet(float seconds);
    void playCast(double seconds);
    void playPickUp(float seconds);
    void playCharge(uint32_t spellId, float seconds, const Terrain* starTerrain);
    void showDamage(int32_t damage, float speed);
    void showCastFailed(float speed);
    void setAnimation(CharAnimType type, float speed);
    void setViewAnimation(CharAnimType type, float speed);
    [[nodiscard]] bool isInAction() const { return inAction; }
    [[nodiscard]] bool isCharging() const { return charging; }

    // Drawing (entity_draw.cpp); main thread.
    void drawWithModel(ModelAccess* handle);
    void drawDamageNumber();
    void drawCastText();
    void drawChatText();
    void setChatText(const std::string& text);
    // alpha = 1 - x, kept within [0.1, 1].
    void setFade(double x);
    // Where the three texts go on a draw now, without drawing them.
    [[nodiscard]] OverheadText damageNumberLabel() const;
    [[nodiscard]] OverheadText castLabel() const;
    [[nodiscard]] OverheadText chatLabel() const;
    // The configured lifetimes of cast and chat texts, read once.
    [[nodiscard]] static double castTimeout();
    [[nodiscard]] static double chatTimeout();
    // The shared renderers; null before the first prepareDraw.
    [[nodiscard]] static VariableSizeTextGfx* damageRenderer();
    [[nodiscard]] static VariableSizeTextGfx* castRenderer();
    [[nodiscard]] static VariableSizeTextGfx* chatRenderer();

    // The entity's fields, in declaration order.
    Timer effectClock;
    std::string name;
    Vec3d position{10.5, 0.0, 30.5};
    float facing = 0.0f;
    Town town = 0;
    bool battleMode = false;
    bool hostile = false;
    uint32_t hp = 27;
    uint32_t mp = 33;
    uint32_t sp = 30;
    bool pretendingCorpse = false;
    uint32_t protectionKind = 0;
    double protectionEnd = 0.0;
    uint8_t protectionValue = 0;
    double poisonEnd = 0.0;
    uint8_t poisonValue = 0;
    double illusionEnd = 0.0;
    double reversedMovementEnd = 0.0;
    double effect21End = 0.0;
    double confusedEnd = 0.0;
    double effect24End = 0.0;
    double pulseEnd = 0.0;
    double heldEnd = 0.0;
    double paralyzedEnd = 0.0;
    double frozenEnd = 0.0;
    double invisibleEnd = 0.0;
    const Terrain* terrain = nullptr;
    Timer motionClock;
    double lastStepTime = 0.0;
    double moveSpeed = 2.0;
    bool moving = false;
    bool inAction = false;
    bool charging = false;
    uint32_t preparedSpell = 3;
    bool spellReady = false;
    int32_t lastDamage = 0;
    bool runMode = false;
    bool facingPending = false;
    Vec3d destination{0.0, 0.0, 0.0};
    double pendingFacing = 0.0;
    bool needsInit = true;
    uint32_t pickId;
    Vec3d direction{0.0, 1.0, 0.0};
    ModelAccess* drawHandle;
    CharAnimType animation = CharAnimType::IDLE_PEACE;
    Timer damageTimer;
    Timer castTimer;
    std::string castText;
    double alpha = 1.0;
    Timer chatTimer;
    std::string chatText;
    ModelAccess model;

protected:
    // The end time is still ahead of the effectClock.
    [[nodiscard]] bool active(double end) const { return end > effectClock.getSeconds(); }
    // Every end time E becomes E + own reading - source reading, so each
    // effect keeps its remaining time on this entity's clock.
    void rebaseEndTimes(const Entity& source);
    // Attaches the ground visual of a protection kind (5, 6, 8, 9, 10) for
    // the seconds given; other kinds attach nothing.
    void attachGroundVisual(uint32_t kind, double seconds);
    void attachPoisonedVisual(double seconds);
    // The action-play timing rule: plays the type once on the own model so
    // that it lasts `seconds` (at its end at once for a speed above 10000).
    void playTimed(CharAnimType type, float seconds);
    // Plays the type once at a speed factor (its end at once above 10000).
    void playAtSpeed(CharAnimType type, float speed);
    // Looping animation of a type on drawHandle at a speed; clears the
    // action flags.
    void loopOnDrawHandle(CharAnimType type, float speed);
    // The walk or run type of the current stance.
    [[nodiscard]] CharAnimType moveType() const;
    [[nodiscard]] bool corpseLike() const { return isDead() || pretendingCorpse; }
    [[nodiscard]] static bool skeletal(const ModelAccess& handle);
    // The damage, cast and chat texts on the shared renderers.
    static void drawLabel(VariableSizeTextGfx* renderer, const OverheadText& label, bool setColour);
};
