#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "world/entity.h"

class BubbleSpotEffect;

// The NPC type, 0..78: the row of the NPC type table and of the creature
// sound table.
using NpcType = uint16_t;
inline constexpr uint16_t kNpcTypeCount = 79;
inline constexpr uint64_t NpcRecordType = 86;

// One row of the NPC type table: the model, its scale, the height of the
// overhead texts above the feet (tiles) and the model's colour.
struct NpcTypeRow {
    int32_t modelId;
    double scale;
    double labelHeight;
    std::array<float, 4> colour;
};
extern const std::array<NpcTypeRow, kNpcTypeCount> npcTypeTable;

// A non-player creature or object of the world: monsters, shopkeepers,
// officials and quest givers, and (as subclasses) mining rocks and fishing
// spots. Carried by the NPC record, type 86; createNpcFromBinary builds the
// right class for a record.
class Npc : public Entity {
public:
    // Named "unknown", type 0, no model until refreshModel.
    Npc();
    // The default NPC, then the record's fields; ok false unless the record
    // is of type 86 and every field was read.
    Npc(BinaryData& record, bool& ok);
    // Copies carry every field; end times are re-based onto this object's
    // clock and the protection and poison visuals made again.
    Npc(const Npc& other);
    Npc& operator=(const Npc& other);
    ~Npc() override;

    [[nodiscard]] BinaryData getBinary() override;
    [[nodiscard]] BinaryData getBaseBinary() override;
    [[nodiscard]] std::string getSideName() const override;
    [[nodiscard]] bool isMiningRock() const override;
    [[nodiscard]] bool isFishingSpot() const override;
    [[nodiscard]] uint32_t getMaxHp() const override { return maxHp; }
    [[nodiscard]] uint32_t getMaxMp() const override { return maxMp; }
    [[nodiscard]] uint32_t getMaxSp() const override { return maxSp; }
    [[nodiscard]] double getAttackRange(bool critical) const override;
    [[nodiscard]] double getAttackDuration() const override;
    [[nodiscard]] bool hasPulseTint() const override;
    [[nodiscard]] bool hasCorpseFlag() const override;
    [[nodiscard]] int32_t getId() const override;
    [[nodiscard]] bool hasId(int32_t id) const override;
    [[nodiscard]] bool isFull() const override { return fullFlag; }
    [[nodiscard]] bool canEat() const override { return !fullFlag; }
    [[nodiscard]] std::string getAttributeName() const override;
    [[nodiscard]] bool isRangedAttacker() const override;
    void die(int32_t damage) override;
    void setDeadPose() override;
    [[nodiscard]] double getLabelHeight() const override;
    void refreshModel() override;
    void playWalkSound(const Vec3d& listener) override;
    void playRunSound(const Vec3d& listener) override;
    void playAttackSound(const Vec3d& listener, bool critical) override;
    void playHurtSound(const Vec3d& listener) override;
    void playDeathSound(const Vec3d& listener) override;
    bool load(BinaryData& record) override;
    bool loadBase(BinaryData& record) override;

    // An owned copy of the same class.
    [[nodiscard]] virtual Npc* clone() const;
    virtual bool loadNew(BinaryData& record);
    virtual void setMaxHp(uint32_t value) { maxHp = value; }
    virtual void setMaxMp(uint32_t value) { maxMp = value; }
    virtual void setMaxSp(uint32_t value) { maxSp = value; }

    // 79 or more stores 0.
    void setType(uint32_t type);
    [[nodiscard]] NpcType getType() const { return npcType; }
    // The record's payload from its start; see the record layout. A field
    // that fails to read (or is not finite) keeps its value, and every later
    // field is left alone too.
    bool readFields(BinaryData& record);

    uint32_t npcId = 0;
    NpcType npcType = 0;
    uint32_t maxHp = 27;
    uint32_t maxMp = 33;
    uint32_t maxSp = 30;
    // Values of the server's NPC state that no client rule reads; kept and
    // copied only.
    std::array<uint16_t, 4> spareWords{};
    float spareFloatA = 0.0f;
    float spareFloatB = 1.0f;
    uint32_t spareWordC = 0;
    float spareFloatD = 0.0f;
    bool fullFlag = false;
    float spareFloatE = 0.0f;
    uint64_t spareLongA = 1;
    uint64_t spareLongB = 1;
    uint8_t attackRange = 1;
    float spareFloatF = 0.0f;
    float spareFloatG = 1.0f;
    float spareFloatH = 0.0f;
    uint32_t spareWordI = 2;
    uint32_t spareWordJ = 4;
    uint8_t carriedByte = 0;
    uint32_t spareWordK = 0;
    bool corpseFlag = false;
    uint32_t attribute = 0;

protected:
    // Copy steps 2 to 5: the NPC fields, re-based end times, the visuals of
    // an active protection or poison, and the model of the type.
    void takeNpcState(const Npc& other);
    // Steps 1 and 2 of refreshModel: the type's model, scale and colour.
    void applyTypeModel();
    // A sound of the type's row at the listener's distance.
    void playCreatureSound(const Vec3d& listener, int32_t soundIndex) const;
};

// A rock that can be mined (types 64..66): takes no damage.
class MiningRock : public Npc {
public:
    MiningRock() = default;
    MiningRock(const MiningRock& other) = default;
    MiningRock& operator=(const MiningRock& other) = default;
    ~MiningRock() override = default;

    void takeDamage(uint32_t n) override;
    [[nodiscard]] Npc* clone() const override;

    bool spareFlag = false;
    uint64_t spareLong = 0;
    Vec3d sparePoint{0.0, 0.0, 0.0};
    uint32_t spareWord = 1;
};

// A fishing spot (types 67..69): shows only its bubbles, never walks, takes
// no damage. Its bubbles stay at the origin until its first move.
class FishingSpot : public Npc {
public:
    FishingSpot();
    FishingSpot(const FishingSpot& other);
    FishingSpot& operator=(const FishingSpot& other);
    ~FishingSpot() override;

    void takeDamage(uint32_t n) override;
    void updateMotion() override;
    void moveTo(const Vec3d& target, const Terrain* newTerrain, double seconds) override;
    void dashAttack(float seconds, const Terrain* newTerrain, const Vec3d& target) override;
    void prepareDraw() override;
    void draw() override;
    void setPosition(const Vec3d& p) override;
    [[nodiscard]] Npc* clone() const override;

    [[nodiscard]] BubbleSpotEffect* getBubbles() const { return bubbles.get(); }

    uint64_t spareLong = 0;
    Vec3d sparePoint{0.0, 0.0, 0.0};

private:
    void makeBubbles();

    std::unique_ptr<BubbleSpotEffect> bubbles;
};

// A new NPC of the type's class (MiningRock 64..66, FishingSpot 67..69,
// else Npc), owned by the caller. A type above 78 prints
// "error trying to create NPC <type>" and gives an Npc of type 0.
[[nodiscard]] Npc* createNpc(uint16_t type);
// The NPC of a type-86 record, built by createNpc and loaded whatever that
// load reports; null for another record type or when the id and type
// cannot be read.
[[nodiscard]] Npc* createNpcFromBinary(BinaryData& record);
