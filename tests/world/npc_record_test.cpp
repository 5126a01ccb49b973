// The NPC record (type 86): bytes, round trip, truncation, bad values; the
// NPC factory, copies and clones, and the fishing spot's bubbles.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "entity_test_support.h"
#include "scene/ground_image_effects.h"
#include "world/npc.h"

namespace {

// A NaN written into a coordinate to check that load rejects non-finite numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr uint16_t kHuman = 8;

// Big-endian bytes of a value, as a record carries numbers.
template <typename T>
void put(std::vector<uint8_t>& out, T value) {
    // Copies the value's in-memory bytes and pushes them last to first, so on a little-endian host
    // the most significant byte goes out first; a uint16_t of 8 gives 00 08.
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = sizeof(T); i > 0; --i) {
        out.push_back(bytes[i - 1]);
    }
}

// Wraps a payload as BinaryData of the given type; 86 is the type load and createNpcFromBinary
// accept, and tests pass 85 to check a wrong type.
BinaryData record(const std::vector<uint8_t>& payload, uint32_t type = 86) {
    return BinaryData(type, payload.size(), payload.data());
}

// A record of "Orc" (id 0x01020304, type 8) written byte by byte: town byte
// 1 but town 2 in the flags, at x 2.5, y 1.25, z 3.5, facing 1.5, in battle
// and hostile, alive, carried byte 0x7F, attribute 5, a defense shield for
// 30 s, poison 6 s, pulse 4 s, frozen 7 s and invisible 9 s.
std::vector<uint8_t> orcPayload() {
    // Byte offsets used by later tests: id 0-3, type 4-5, name length 6-9, name 10-12, town byte
    // 13, z 14-21, y 22-29, x 30-37, facing 38-41, flags 42, then one byte each for alive,
    // carried, attribute, protection kind and the five seconds, 52 bytes in all.
    std::vector<uint8_t> p;
    put<uint32_t>(p, 0x01020304);
    put<uint16_t>(p, 8);
    put<uint32_t>(p, 3);
    p.insert(p.end(), {'O', 'r', 'c'});
    p.push_back(1);
    // Coordinates travel as z, y, x, so the loaded position is (2.5, 1.25, 3.5) in x, y, z order.
    put<double>(p, 3.5);   // z
    put<double>(p, 1.25);  // y
    put<double>(p, 2.5);   // x
    // Facing is a float, so its bits are put as a uint32_t to go out in the same byte order as the
    // other numbers.
    put<uint32_t>(p, std::bit_cast<uint32_t>(1.5f));
    p.push_back(0x0B);  // battle, hostile, town 2
    // Alive, carried, attribute, protection kind 8, then seconds for protection, poison, pulse,
    // frozen and invisible.
    p.insert(p.end(), {1, 0x7F, 5, 8, 30, 6, 4, 7, 9});
    return p;
}

using NpcRecord = EntityTest;

// Loads through the constructor that reports success in ok, then checks each field against the
// bytes written.
TEST_F(NpcRecord, readsAHandBuiltRecord) {
    BinaryData bytes = record(orcPayload());
    bool ok = false;
    Npc npc(bytes, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(npc.npcId, 0x01020304u);
    EXPECT_EQ(npc.getType(), 8);
    EXPECT_EQ(npc.name, "Orc");
    EXPECT_EQ(npc.position, Vec3d(2.5, 1.25, 3.5));
    EXPECT_EQ(npc.facing, 1.5f);
    EXPECT_TRUE(npc.battleMode);
    EXPECT_TRUE(npc.hostile);
    // Town comes out as 2 from the flags byte although byte 13 holds 1, so the flags win.
    EXPECT_EQ(npc.town, 2);
    EXPECT_EQ(npc.hp, 1u);
    EXPECT_EQ(npc.carriedByte, 0x7F);
    EXPECT_EQ(npc.attribute, 5u);
    EXPECT_TRUE(npc.hasPulseTint());
    EXPECT_TRUE(npc.hasDefenseShield());
    EXPECT_NE(dynamic_cast<DefenseShieldGroundEffect*>(npc.model.getGroundEffect()), nullptr);
    EXPECT_TRUE(npc.isPoisoned());
    EXPECT_NE(npc.model.getPoisonedEffect(), nullptr);
    EXPECT_TRUE(npc.isFrozen());
    EXPECT_TRUE(npc.isInvisible());
    // Effect lengths are kept as absolute end times on effectClock, so each is now plus its byte.
    const double now = npc.effectClock.getSeconds();
    EXPECT_DOUBLE_EQ(npc.protectionEnd, now + 30);
    EXPECT_DOUBLE_EQ(npc.poisonEnd, now + 6);
    EXPECT_DOUBLE_EQ(npc.pulseEnd, now + 4);
    EXPECT_DOUBLE_EQ(npc.frozenEnd, now + 7);
    EXPECT_DOUBLE_EQ(npc.invisibleEnd, now + 9);
    EXPECT_DOUBLE_EQ(npc.getAttackRange(false), 1.5);
    EXPECT_EQ(npc.getSideName(), "Arbranau");

    // Written back after 2 s: the same bytes but for the seconds left.
    advance(2.0);
    // After 2 s each remaining time shrinks by two: the last five bytes, from 52 - 5 = 47, go from
    // 30, 6, 4, 7, 9 to 28, 4, 2, 5, 7, and byte 13 is rewritten from the flags.
    std::vector<uint8_t> expected = orcPayload();
    expected[13] = 2;  // the town byte: the flags' town
    const size_t secondsAt = expected.size() - 5;
    for (size_t i = secondsAt; i < expected.size(); ++i) {
        expected[i] = static_cast<uint8_t>(expected[i] - 2);
    }
    BinaryData written = npc.getBaseBinary();
    EXPECT_EQ(written.getType(), 86u);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(written.payload(), written.payload() + written.size()), expected);
    // getBinary must be the same length as the base record for a plain Npc.
    EXPECT_EQ(npc.getBinary().size(), written.size());
}

// A record written by one NPC and read by the factory must give the same class, fields and
// remaining effects, and writing the copy again must give the same bytes.
TEST_F(NpcRecord, roundTripsThroughItsRecord) {
    std::unique_ptr<Npc> source(createNpc(31));
    source->npcId = 77;
    source->name = "Unicorn";
    source->position = Vec3d(-3.25, 0.5, 1e6);
    source->facing = -1.0f;
    source->hostile = true;
    source->town = 0;
    source->attribute = 9;
    source->applyEffect(10, 12.5);
    source->applyEffect(15, 3);
    BinaryData bytes = source->getBaseBinary();
    std::unique_ptr<Npc> copy(createNpcFromBinary(bytes));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getType(), 31);
    EXPECT_EQ(copy->npcId, 77u);
    EXPECT_EQ(copy->name, "Unicorn");
    EXPECT_EQ(copy->position, source->position);
    EXPECT_EQ(copy->facing, -1.0f);
    EXPECT_TRUE(copy->hostile);
    // battleMode was never set on the source, so it stays false after the round trip.
    EXPECT_FALSE(copy->battleMode);
    EXPECT_EQ(copy->attribute, 9u);
    EXPECT_EQ(copy->getAttributeName(), "Critically Explosive");
    EXPECT_TRUE(copy->hasProtectionFromArrows());
    // 12.5 s left travel as 13.
    EXPECT_DOUBLE_EQ(copy->protectionEnd - copy->effectClock.getSeconds(), 13.0);
    EXPECT_TRUE(copy->isInvisible());
    BinaryData again = copy->getBaseBinary();
    EXPECT_EQ(std::vector<uint8_t>(again.payload(), again.payload() + again.size()),
              std::vector<uint8_t>(bytes.payload(), bytes.payload() + bytes.size()));
}

// Field starts in the payload of orcPayload; a cut inside or at the start of
// a field fails it and leaves it and every later field alone.
struct CutCase {
    // keep is also the offset of the first removed byte, and fieldsTaken counts how many leading
    // entries of taken must be true.
    const char* name;
    size_t keep;  // payload bytes kept
    int fieldsTaken;
};

class CutRecord : public EntityTest, public ::testing::WithParamInterface<CutCase> {};

// The Npc is first filled with values the record does not hold, so a field the cut left alone is
// seen still holding them.
TEST_P(CutRecord, reportsFalseAndKeepsTheFieldsReadBefore) {
    std::vector<uint8_t> payload = orcPayload();
    payload.resize(GetParam().keep);
    BinaryData bytes = record(payload);
    Npc npc;
    npc.npcId = 99;
    npc.name = "before";
    npc.position = Vec3d(9, 9, 9);
    npc.facing = 0.25f;
    npc.carriedByte = 1;
    // pulseEnd and invisibleEnd start at 1000 as markers; the pulse entry counts as read once its
    // marker changes.
    npc.pulseEnd = 1000.0;
    npc.invisibleEnd = 1000.0;
    EXPECT_FALSE(npc.load(bytes));
    // One entry per field in record order; town counts as read when it is no longer 0, the end
    // times when they are above 0.
    const bool taken[] = {
        npc.npcId == 0x01020304u,
        npc.getType() == 8,
        npc.name == "Orc",
        npc.town != 0,
        npc.position == Vec3d(2.5, 1.25, 3.5),
        npc.facing == 1.5f,
        npc.battleMode,
        npc.hp == 1u,
        npc.carriedByte == 0x7F,
        npc.attribute == 5u,
        npc.protectionKind == 8u,
        npc.protectionEnd > 0.0,
        npc.poisonEnd > 0.0,
        npc.pulseEnd != 1000.0,
        npc.frozenEnd > 0.0,
    };
    for (int i = 0; i < static_cast<int>(std::size(taken)); ++i) {
        // Entry i must be true just for i below fieldsTaken; with keep 40, inside facing, entries
        // 0 to 4 (id through position) are true and facing onward false.
        EXPECT_EQ(taken[i], i < GetParam().fieldsTaken) << "field " << i;
    }
    // Every cut keeps at most 51 of the 52 bytes, so the invisible seconds are never read and the
    // marker survives.
    EXPECT_EQ(npc.invisibleEnd, 1000.0);
}

// Each keep is a field's start offset or a byte inside it; atTown keeps 13 bytes, so id, type and
// name are read and town is not.
constexpr CutCase kCuts[] = {
    {"empty", 0, 0},         {"insideId", 3, 0},       {"insideType", 5, 1},
    {"insideNameLength", 8, 2}, {"insideName", 11, 2}, {"atTown", 13, 3},
    {"insidePosition", 30, 4}, {"insideFacing", 40, 5}, {"atFlags", 42, 6},
    {"atAlive", 43, 7},      {"atCarried", 44, 8},     {"atAttribute", 45, 9},
    {"atKind", 46, 10},      {"atProtection", 47, 11}, {"atPoison", 48, 12},
    {"atPulse", 49, 13},     {"atFrozen", 50, 14},     {"atInvisible", 51, 15},
};
INSTANTIATE_TEST_SUITE_P(World, CutRecord, ::testing::ValuesIn(kCuts),
                         [](const auto& i) { return std::string(i.param.name); });

// A NaN y and an infinite facing make load return false and leave position and facing as they
// were, yet reading continues, so name and attribute, which come later, still change.
TEST_F(NpcRecord, nonFiniteNumbersKeepTheOldPlaceAndFacing) {
    std::vector<uint8_t> payload = orcPayload();
    std::vector<uint8_t> nan;
    put<double>(nan, kNaN);
    // y starts 8 bytes after z, at offset 22.
    std::copy(nan.begin(), nan.end(), payload.begin() + 14 + 8);  // y
    const uint32_t infBits = std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity());
    for (int i = 0; i < 4; ++i) {
        // Writes the float's bits high byte first into offsets 38 to 41, as put would.
        payload[38 + i] = static_cast<uint8_t>(infBits >> (24 - 8 * i));
    }
    BinaryData bytes = record(payload);
    Npc npc;
    npc.position = Vec3d(4, 5, 6);
    npc.facing = 2.0f;
    EXPECT_FALSE(npc.load(bytes));
    EXPECT_EQ(npc.position, Vec3d(4, 5, 6));
    EXPECT_EQ(npc.facing, 2.0f);
    EXPECT_EQ(npc.name, "Orc");
    EXPECT_EQ(npc.attribute, 5u);
}

TEST_F(NpcRecord, onlyTheFiveProtectionsTravelAndSecondsWrapAtEightBits) {
    // Protection kinds 23, 2, 28 and 7 are not among those carried: load succeeds but clears the
    // kind and end time and builds no ground effect.
    for (const uint8_t kind : {uint8_t{23}, uint8_t{2}, uint8_t{28}, uint8_t{7}}) {
        std::vector<uint8_t> payload = orcPayload();
        payload[46] = kind;
        payload[48] = 0;  // no poison of its own
        BinaryData bytes = record(payload);
        LightRecordingNpc npc;
        // An effect is applied before loading; after load the NPC must not be poisoned and its
        // recorded light list must be empty.
        npc.applyEffect(18, 50);
        ASSERT_TRUE(npc.load(bytes));
        EXPECT_EQ(npc.protectionKind, 0u) << int{kind};
        EXPECT_EQ(npc.protectionEnd, 0.0) << int{kind};
        EXPECT_EQ(npc.model.getGroundEffect(), nullptr) << int{kind};
        EXPECT_FALSE(npc.isPoisoned()) << int{kind};
        EXPECT_TRUE(npc.lights.empty()) << int{kind};
    }

    // The protection's seconds are the fifth byte from the end.
    Npc npc;
    // A non-zero kind, so the writer emits the protection's seconds.
    npc.protectionKind = 5;
    const auto protectionByte = [&npc] {
        const BinaryData b = npc.getBaseBinary();
        return b.payload()[b.size() - 5];
    };
    // Seconds go out as one byte: 200 stays 200, 256 wraps to 0, and 1e300 also comes out 0.
    npc.protectionEnd = npc.effectClock.getSeconds() + 200;
    EXPECT_EQ(protectionByte(), 200);
    npc.protectionEnd = npc.effectClock.getSeconds() + 256;
    EXPECT_EQ(protectionByte(), 0);
    npc.protectionEnd = npc.effectClock.getSeconds() + 1e300;
    EXPECT_EQ(protectionByte(), 0);
}

// Alive byte 0 and attribute 8 mark a dead explosive; the first load leaves it in the finished DIE
// animation and loading the same record again switches it to the finished SPECIAL1 animation.
TEST_F(NpcRecord, aDeadExplosiveLiesInDieFirstAndInSpecialOnTheSecondLoad) {
    std::vector<uint8_t> payload = orcPayload();
    payload[43] = 0;  // dead
    payload[45] = 8;  // explosive
    BinaryData bytes = record(payload);
    std::unique_ptr<Npc> npc = npcWithModel(kHuman);
    // The two animations must map to different indices, or the test could not tell them apart.
    ASSERT_NE(indexOf(*npc, CharAnimType::DIE), indexOf(*npc, CharAnimType::SPECIAL1));
    ASSERT_TRUE(npc->load(bytes));
    EXPECT_EQ(npc->animation, CharAnimType::DIE);
    EXPECT_EQ(npc->model.getAnimationIndex(), indexOf(*npc, CharAnimType::DIE));
    EXPECT_TRUE(npc->model.isAnimationFinished());
    ASSERT_TRUE(npc->load(bytes));
    EXPECT_EQ(npc->animation, CharAnimType::SPECIAL1);
    EXPECT_EQ(npc->model.getAnimationIndex(), indexOf(*npc, CharAnimType::SPECIAL1));
    EXPECT_TRUE(npc->model.isAnimationFinished());
}

TEST_F(NpcRecord, theFactoryPicksTheClassAndRefusesUnknownTypes) {
    testing::internal::CaptureStderr();
    std::unique_ptr<Npc> unknown(createNpc(200));
    // An unknown type prints a line and still returns an object, a plain Npc of type 0.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error trying to create NPC 200\n");
    EXPECT_EQ(unknown->getType(), 0);
    const Npc& plain = *unknown;
    EXPECT_EQ(typeid(plain), typeid(Npc));

    // Type 65 gives a MiningRock, 68 a FishingSpot and 28 a ranged attacker.
    std::unique_ptr<Npc> rock(createNpc(65));
    EXPECT_NE(dynamic_cast<MiningRock*>(rock.get()), nullptr);
    EXPECT_TRUE(rock->isMiningRock());
    std::unique_ptr<Npc> spot(createNpc(68));
    EXPECT_NE(dynamic_cast<FishingSpot*>(spot.get()), nullptr);
    EXPECT_TRUE(spot->isFishingSpot());
    EXPECT_TRUE(std::unique_ptr<Npc>(createNpc(28))->isRangedAttacker());

    std::vector<uint8_t> payload = orcPayload();
    // Type bytes 4-5 become 00 4F, which is 79.
    payload[4] = 0;
    payload[5] = 79;  // type 79
    BinaryData badType = record(payload);
    testing::internal::CaptureStderr();
    // An unknown type in the record still yields a non-null Npc of type 0, but load of the same
    // bytes returns false; stderr is captured only to keep its line out of the test output.
    std::unique_ptr<Npc> fallback(createNpcFromBinary(badType));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getType(), 0);
    EXPECT_FALSE(fallback->battleMode);  // the flags are ignored after a bad type
    EXPECT_FALSE(fallback->load(badType));

    // A record of type 85 and a payload cut inside the type field both give nullptr, while a cut
    // at 20 bytes, after the name, still gives an Npc holding the fields read.
    BinaryData otherType = record(orcPayload(), 85);
    EXPECT_EQ(createNpcFromBinary(otherType), nullptr);
    BinaryData noType = record({0, 0, 0, 1, 0});
    EXPECT_EQ(createNpcFromBinary(noType), nullptr);
    payload = orcPayload();
    payload.resize(20);
    BinaryData cut = record(payload);
    std::unique_ptr<Npc> partial(createNpcFromBinary(cut));
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->name, "Orc");
    // ok starts true so the test sees the constructor set it false for the wrong record type.
    bool ok = true;
    Npc wrong(otherType, ok);
    EXPECT_FALSE(ok);
}

// Attributes 0, 5 and 10 have empty names; 10 is one past the last named value.
TEST_F(NpcRecord, attributeNames) {
    const char* names[] = {"", "Anti-Magic", "Anti-Physical", "Poisonous", "Critically Poisonous",
                           "", "Clairvoyant", "Destruction of Magic Protection", "Explosive",
                           "Critically Explosive", ""};
    Npc npc;
    for (uint32_t a = 0; a < std::size(names); ++a) {
        npc.attribute = a;
        EXPECT_EQ(npc.getAttributeName(), names[a]) << a;
    }
}

struct CloneCase {
    const char* name;
    uint16_t type;
};

class CloneNpc : public EntityTest, public ::testing::WithParamInterface<CloneCase> {};

// The clone's effectClock starts later than the source's, so the clone must rebase each end time
// to keep the seconds left.
TEST_P(CloneNpc, keepsTheClassRebasesEndTimesAndRemakesTheVisuals) {
    std::unique_ptr<Npc> source(createNpc(GetParam().type));
    source->refreshModel();
    advance(5.0);  // the clone's clock starts 5 s after the source's
    // Three effects last 10, 8 and 4 s; after one more second 9, 7 and 3 remain, which the clone
    // must show against its own clock.
    source->applyEffect(9, 10);
    source->applyEffect(2, 8);
    source->applyEffect(18, 4);
    // Fields with no visible effect are set to values the clone must carry over.
    source->protectionValue = 33;
    source->spareLongA = 12345;
    source->fullFlag = true;
    advance(1.0);
    std::unique_ptr<Npc> clone(source->clone());
    const Npc& cloned = *clone;
    const Npc& original = *source;
    EXPECT_EQ(typeid(cloned), typeid(original));
    EXPECT_EQ(clone->getType(), GetParam().type);
    const double now = clone->effectClock.getSeconds();
    EXPECT_NEAR(clone->protectionEnd - now, 9.0, 1e-9);
    EXPECT_NEAR(clone->poisonEnd - now, 7.0, 1e-9);
    EXPECT_NEAR(clone->frozenEnd - now, 3.0, 1e-9);
    EXPECT_EQ(clone->getDefenseShieldValue(), 33);
    EXPECT_EQ(clone->spareLongA, 12345u);
    EXPECT_TRUE(clone->isFull());
    EXPECT_NE(dynamic_cast<GreatDefenseShieldGroundEffect*>(clone->model.getGroundEffect()),
              nullptr);
    // The ground effect is a new object on the clone while the model is shared, and the clone gets
    // a pickId of its own.
    EXPECT_NE(clone->model.getGroundEffect(), source->model.getGroundEffect());
    EXPECT_NE(dynamic_cast<PoisonedEffect*>(clone->model.getPoisonedEffect()), nullptr);
    EXPECT_EQ(clone->model.getModel(), source->model.getModel());
    EXPECT_NE(clone->pickId, source->pickId);
    // Three more seconds bring the frozen time left to 0, which isFrozen treats as ended, while 6
    // s of the shield remain.
    advance(3.0);
    EXPECT_FALSE(clone->isFrozen());
    EXPECT_TRUE(clone->hasGreatDefenseShield());
}

// One type for each class the factory makes, named after that class.
constexpr CloneCase kClones[] = {
    {"npc", 8},
    {"miningRock", 64},
    {"fishingSpot", 69},
};
INSTANTIATE_TEST_SUITE_P(World, CloneNpc, ::testing::ValuesIn(kClones),
                         [](const auto& i) { return std::string(i.param.name); });

// Assignment copies the type and the protection time the source has left, replacing the 50 s
// effect the target had, and builds the matching ground effect anew.
TEST_F(NpcRecord, assignmentTakesTheOthersStateAndEndTimes) {
    Npc source;
    source.setType(12);
    advance(2.0);
    source.applyEffect(5, 6);
    Npc target;
    target.applyEffect(8, 50);
    target = source;
    EXPECT_EQ(target.getType(), 12);
    EXPECT_NEAR(target.protectionEnd - target.effectClock.getSeconds(), 6.0, 1e-9);
    EXPECT_TRUE(target.hasProtectionFromMagic());
    EXPECT_NE(dynamic_cast<ProtectionFromMagicGroundEffect*>(target.model.getGroundEffect()),
              nullptr);
}

// The bubbles start at x 0, z 0 and follow the spot only once moveTo runs; moveTo lands at once on
// the map's height there, and a dash does not shift it.
TEST_F(NpcRecord, aFishingSpotsBubblesStayAtTheOriginUntilItsFirstMove) {
    std::unique_ptr<Npc> npc(createNpc(67));
    auto* spot = dynamic_cast<FishingSpot*>(npc.get());
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(spot->getBubbles(), nullptr);
    const float* p = spot->getBubbles()->particle().position;
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[2], 0.0f);
    spot->moveTo(Vec3d(6.5, 0.0, 7.5), &map, 2.0);
    EXPECT_FALSE(spot->moving);
    EXPECT_EQ(spot->position, Vec3d(6.5, map.getHeight(6.5, 7.5), 7.5));
    p = spot->getBubbles()->particle().position;
    EXPECT_FLOAT_EQ(p[0], 6.5f);
    EXPECT_FLOAT_EQ(p[2], 7.5f);
    spot->dashAttack(1.0f, &map, Vec3d(1, 0, 1));
    EXPECT_EQ(spot->position.x, 6.5);

    // A copy makes bubbles of its own.
    FishingSpot copy(*spot);
    // The copy's bubbles are an object of its own, again at the origin, and follow the copy's
    // setPosition.
    EXPECT_NE(copy.getBubbles(), spot->getBubbles());
    EXPECT_EQ(copy.getBubbles()->particle().position[0], 0.0f);
    copy.setPosition(Vec3d(2, 0, 3));
    EXPECT_FLOAT_EQ(copy.getBubbles()->particle().position[0], 2.0f);
}

}  // namespace
