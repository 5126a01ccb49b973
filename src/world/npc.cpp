/*
 * Reads and writes the NPC record, copies NPCs with their running effects, and dresses each NPC in
 * the model, scale and colour of its type's table row. MiningRock and FishingSpot override damage,
 * motion and drawing; FishingSpot shows only a bubble effect it owns. createNpc picks the class
 * from the type number, and createNpcFromBinary peeks at a record's id and type before loading the
 * whole record into that class.
 */
#include "world/npc.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>

#include "scene/ground_image_effects.h"
#include "scene/terrain.h"
#include "world/effect_restore.h"
#include "world/field_reader.h"
#include "world/record_times.h"

namespace {

// Longest name readFields accepts from a record.
constexpr uint64_t kMaxNameLength = 100;

}  // namespace

Npc::Npc() : Entity("unknown") {}

// The && short-circuits, so a record of another type is never read and ok comes back false.
Npc::Npc(BinaryData& record, bool& ok) : Npc() {
    record.rewind();
    ok = record.getType() == NpcRecordType && readFields(record);
}

Npc::Npc(const Npc& other) : Entity(other) {
    takeNpcState(other);
}

// The self-check keeps takeNpcState from re-basing end times and re-applying effects against this
// object's own values.
Npc& Npc::operator=(const Npc& other) {
    if (this != &other) {
        Entity::operator=(other);
        takeNpcState(other);
    }
    return *this;
}

Npc::~Npc() = default;

// Order matters: the fields and re-based end times must be in place before reapplyRunningEffects
// reads them, and applyTypeModel comes last so the model matches the clamped type.
void Npc::takeNpcState(const Npc& other) {
    npcId = other.npcId;
    npcType = other.npcType < kNpcTypeCount ? other.npcType : 0;
    maxHp = other.maxHp;
    maxMp = other.maxMp;
    maxSp = other.maxSp;
    spareWords = other.spareWords;
    spareFloatA = other.spareFloatA;
    spareFloatB = other.spareFloatB;
    spareWordC = other.spareWordC;
    spareFloatD = other.spareFloatD;
    fullFlag = other.fullFlag;
    spareFloatE = other.spareFloatE;
    spareLongA = other.spareLongA;
    spareLongB = other.spareLongB;
    attackRange = other.attackRange;
    spareFloatF = other.spareFloatF;
    spareFloatG = other.spareFloatG;
    spareFloatH = other.spareFloatH;
    spareWordI = other.spareWordI;
    spareWordJ = other.spareWordJ;
    carriedByte = other.carriedByte;
    spareWordK = other.spareWordK;
    corpseFlag = other.corpseFlag;
    attribute = other.attribute;
    protectionKind = other.protectionKind;
    protectionValue = other.protectionValue;
    poisonValue = other.poisonValue;
    rebaseEndTimes(other);
    reapplyRunningEffects(*this);
    applyTypeModel();
}

// An out-of-range type becomes 0 and the NPC gets model 207 with row 0's scale and colour. For
// example, type 90 ends as type 0 showing model 207.
void Npc::applyTypeModel() {
    int32_t modelId = 207;
    if (npcType >= kNpcTypeCount) {
        npcType = 0;
    } else {
        modelId = npcTypeTable[npcType].modelId;
    }
    const NpcTypeRow& row = npcTypeTable[npcType];
    model.setModelId(modelId);
    model.setScale(row.scale, row.scale, row.scale);
    model.colour = row.colour;
}

void Npc::refreshModel() {
    applyTypeModel();
    // A corpse keeps its pose type; on a newly chosen model it lies in that
    // pose's last frame rather than standing.
    if (corpseLike() && (animation == CharAnimType::DIE || animation == CharAnimType::SPECIAL1)) {
        playAtSpeed(animation, 20000.0f);
    }
    // The base refresh runs after the model id, scale and colour are set.
    Entity::refreshModel();
}

void Npc::setType(uint32_t type) {
    npcType = type < kNpcTypeCount ? static_cast<NpcType>(type) : 0;
}

BinaryData Npc::getBinary() {
    return getBaseBinary();
}

// Layout: header 86, id, type, name, town, raw position, facing, a flag byte, an alive byte,
// carried byte, attribute, protection kind, then five seconds-left values. readFields expects
// exactly this order.
BinaryData Npc::getBaseBinary() {
    BinaryData b(static_cast<uint32_t>(NpcRecordType));
    b.append(npcId);
    b.append(npcType);
    b.appendString(name);
    b.append(town);
    b.appendNumber(&position, sizeof(Vec3d));
    b.append(facing);
    // Bit 0 is battle mode, bit 1 hostile, bits 2..4 the town's low three bits. For example,
    // battle on, not hostile, town 3 gives 1 | 0 | 12 = 13.
    const uint8_t flags = static_cast<uint8_t>((battleMode ? 1 : 0) | (hostile ? 2 : 0) |
                                               ((town & 7) << 2));
    b.append(flags);
    // Only alive or dead travels, so a reader sets hp to 0 or 1, never the real value.
    b.append(static_cast<uint8_t>(hp != 0 ? 1 : 0));
    b.append(carriedByte);
    b.append(static_cast<uint8_t>(attribute));
    b.append(static_cast<uint8_t>(protectionKind));
    const double now = effectClock.getSeconds();
    for (const double end : {protectionEnd, poisonEnd, pulseEnd, frozenEnd, invisibleEnd}) {
        b.append(recordSecondsLeft(end, now));
    }
    return b;
}

// Each field is assigned only when its read succeeds. A type of 79 or more stores 0 and makes the
// result false. A non-finite position or facing keeps the old value and makes the result false.
bool Npc::readFields(BinaryData& record) {
    FieldReader in(record);
    bool ok = true;
    uint32_t id = 0;
    if (in.read(id)) {
        npcId = id;
    }
    uint16_t type = 0;
    bool typeOk = true;
    if (in.read(type)) {
        typeOk = type < kNpcTypeCount;
        npcType = typeOk ? type : 0;
    }
    in.readString(name, kMaxNameLength);
    in.read(town);
    Vec3d place;
    if (in.read(place)) {
        if (std::isfinite(place.x) && std::isfinite(place.y) && std::isfinite(place.z)) {
            position = place;
        } else {
            ok = false;
        }
    }
    float turn = 0.0f;
    if (in.read(turn)) {
        if (std::isfinite(turn)) {
            facing = turn;
        } else {
            ok = false;
        }
    }
    uint8_t flags = 0;
    // Sampled before the flag byte, so the flags apply only when every earlier read succeeded and
    // the type was valid. Their town bits then replace the town read above, limiting it to 0..7.
    const bool headOk = in.ok() && typeOk;
    if (in.read(flags) && headOk) {
        battleMode = (flags & 1) != 0;
        hostile = (flags & 2) != 0;
        town = static_cast<Town>((flags >> 2) & 7);
    }
    uint8_t alive = 0;
    if (in.read(alive)) {
        hp = alive;
        if (alive == 0) {
            // A record saying dead puts the NPC straight into its final death pose.
            setDeadPose();
        }
    }
    in.read(carriedByte);
    uint8_t attributeByte = 0;
    if (in.read(attributeByte)) {
        attribute = attributeByte;
    }
    const double now = effectClock.getSeconds();
    uint8_t kind = 0;
    if (in.read(kind)) {
        // Only the five protections travel here; any other byte is none.
        protectionKind = isProtectionKind(kind) ? kind : 0;
    }
    uint8_t seconds = 0;
    if (in.read(seconds)) {
        // The protection end is cleared first; only a nonzero kind with nonzero seconds runs
        // applyEffect again.
        protectionEnd = 0.0;
        if (protectionKind != 0 && seconds != 0) {
            applyEffect(protectionKind, seconds);
        }
    }
    if (in.read(seconds)) {
        poisonEnd = recordEndTime(seconds, now);
        if (seconds != 0) {
            applyEffect(2, seconds);
        }
    }
    // These three end times are only stored; no effect is re-applied for them.
    for (double* end : {&pulseEnd, &frozenEnd, &invisibleEnd}) {
        if (in.read(seconds)) {
            *end = recordEndTime(seconds, now);
        }
    }
    return in.ok() && ok && typeOk;
}

// This rewinds and checks the type just as the record constructor does. loadBase and loadNew both
// end here.
bool Npc::load(BinaryData& record) {
    record.rewind();
    if (record.getType() != NpcRecordType) {
        return false;
    }
    return readFields(record);
}

bool Npc::loadBase(BinaryData& record) {
    return load(record);
}

bool Npc::loadNew(BinaryData& record) {
    return loadBase(record);
}

Npc* Npc::clone() const {
    return new Npc(*this);
}

// Only town 0 uses the NPC's own labels; any other town uses the entity's side name.
std::string Npc::getSideName() const {
    if (town != 0) {
        return Entity::getSideName();
    }
    return hostile ? "(Enemy)" : "Friendly";
}

bool Npc::isMiningRock() const { return npcType >= 64 && npcType <= 66; }
bool Npc::isFishingSpot() const { return npcType >= 67 && npcType <= 69; }
// The critical flag is ignored; range 1 gives 1.5.
double Npc::getAttackRange(bool) const { return attackRange + 0.5; }
// 0.5 s normally, 0.75 s while frozen.
double Npc::getAttackDuration() const { return isFrozen() ? 0.5 * 1.5 : 0.5; }
bool Npc::hasPulseTint() const { return attribute == 5 || Entity::hasPulseTint(); }
// The flag counts only while the NPC is dead.
bool Npc::hasCorpseFlag() const { return corpseFlag && isDead(); }
int32_t Npc::getId() const { return static_cast<int32_t>(npcId); }
// The id is cast to unsigned before comparing, so -1 matches npcId 4294967295.
bool Npc::hasId(int32_t id) const { return npcId == static_cast<uint32_t>(id); }
bool Npc::isRangedAttacker() const { return npcType == 28 || npcType == 41; }

// Attribute 5 has no name here; it shows only as the pulse tint. Attribute 0 and unknown values
// give an empty string.
std::string Npc::getAttributeName() const {
    switch (attribute) {
        case 1: return "Anti-Magic";
        case 2: return "Anti-Physical";
        case 3: return "Poisonous";
        case 4: return "Critically Poisonous";
        case 6: return "Clairvoyant";
        case 7: return "Destruction of Magic Protection";
        case 8: return "Explosive";
        case 9: return "Critically Explosive";
        default: return {};
    }
}

void Npc::die(int32_t damage) {
    Entity::die(damage);
    // Attributes 8 and 9 replace the base death animation with SPECIAL1, matching setDeadPose.
    if (attribute == 8 || attribute == 9) {
        playAtSpeed(CharAnimType::SPECIAL1, 1.0f);
    }
}

void Npc::setDeadPose() {
    const bool explodes = attribute == 8 || attribute == 9;
    // The huge speed lands the pose on its last frame at once, the same pair of animations
    // refreshModel checks for.
    playAtSpeed(explodes ? CharAnimType::SPECIAL1 : CharAnimType::DIE, 999999.0f);
}

double Npc::getLabelHeight() const {
    return npcTypeTable[npcType < kNpcTypeCount ? npcType : 0].labelHeight;
}

void MiningRock::takeDamage(uint32_t) {}

Npc* MiningRock::clone() const {
    return new MiningRock(*this);
}

FishingSpot::FishingSpot() {
    makeBubbles();
}

// Each spot builds its own bubbles because makeBubbles binds them to this object's motionClock. A
// shared or copied effect would follow the other object's clock.
FishingSpot::FishingSpot(const FishingSpot& other)
    : Npc(other), spareLong(other.spareLong), sparePoint(other.sparePoint) {
    makeBubbles();
}

FishingSpot& FishingSpot::operator=(const FishingSpot& other) {
    if (this != &other) {
        Npc::operator=(other);
        spareLong = other.spareLong;
        sparePoint = other.sparePoint;
        bubbles.reset();
        makeBubbles();
    }
    return *this;
}

FishingSpot::~FishingSpot() = default;

void FishingSpot::makeBubbles() {
    // The maximum double acts as a lifetime that never ends.
    bubbles = std::make_unique<BubbleSpotEffect>(
        &motionClock, std::numeric_limits<double>::max(), 312, 12.0, 8, 4, nullptr,
        Vec3d(0.0, 0.0, 0.0), 0.1, 0.75f, 0.75f, 0.1, 0.0, 1.0, 1.0f, 1.0f, 1.0f, 1.0f);
}

void FishingSpot::takeDamage(uint32_t) {}

// Only the bubbles advance; no entity motion runs.
void FishingSpot::updateMotion() {
    if (bubbles) {
        bubbles->update();
    }
}

// The move is instant and the duration is ignored. Non-finite x or z, or no bubbles, leaves the
// spot unmoved. With terrain, y is replaced by the ground height at the new x and z.
void FishingSpot::moveTo(const Vec3d& target, const Terrain* newTerrain, double) {
    if (!bubbles || !std::isfinite(target.x) || !std::isfinite(target.z)) {
        return;
    }
    position = target;
    if (newTerrain != nullptr) {
        position.y = newTerrain->getHeight(position.x, position.z);
    }
    bubbles->setPosition(position);
}

void FishingSpot::dashAttack(float, const Terrain*, const Vec3d&) {}

void FishingSpot::prepareDraw() {
    if (bubbles) {
        bubbles->initialize();
    }
}

void FishingSpot::draw() {
    if (bubbles) {
        bubbles->draw();
    }
}

void FishingSpot::setPosition(const Vec3d& p) {
    position = p;
    if (bubbles) {
        bubbles->setPosition(p);
    }
}

Npc* FishingSpot::clone() const {
    return new FishingSpot(*this);
}

// The class is chosen from the raw type before setType clamps it. So type 100 logs an error and
// yields a plain Npc of type 0, while 67 yields a FishingSpot.
Npc* createNpc(uint16_t type) {
    Npc* npc = nullptr;
    if (type >= 64 && type <= 66) {
        npc = new MiningRock();
    } else if (type >= 67 && type <= 69) {
        npc = new FishingSpot();
    } else {
        npc = new Npc();
    }
    if (type >= kNpcTypeCount) {
        std::cerr << "error trying to create NPC " << type << std::endl;
    }
    npc->setType(type);
    return npc;
}

// The id and type are read only to choose the class. loadNew rewinds and reads the whole record,
// and its result is discarded. The caller owns the returned NPC.
Npc* createNpcFromBinary(BinaryData& record) {
    record.rewind();
    if (record.getType() != NpcRecordType) {
        return nullptr;
    }
    uint32_t id = 0;
    uint16_t type = 0;
    if (!record.read(id) || !record.read(type)) {
        return nullptr;
    }
    Npc* npc = createNpc(type);
    (void)npc->loadNew(record);
    return npc;
}
