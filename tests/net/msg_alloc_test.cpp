#include <gtest/gtest.h>

#include <string>

#include "net/msg/combat_msgs.h"
#include "net/msg/ground_info_msg.h"
#include "net/msg/movement_msgs.h"
#include "net/msg_test_support.h"
#include "net/net_test_support.h"
#include "support/common/allocation_count.h"

// What reading messages allocates and frees. This binary counts its own
// allocations while a test asks: the largest single request, and the
// blocks allocated and freed.

namespace {

using allocation_count::allocated;
using allocation_count::counting;
using allocation_count::freed;
using allocation_count::largestRequest;

// The widest bounds claim 2^32 tiles, half a gigabyte of bitmaps, in 20
// payload bytes: refused before anything is sized from them.
TEST(GroundGrid, boundsTheBytesCannotHoldFailAtOnceWithoutAllocatingForThem) {
    const Bytes payload = fromHex(
        "00000001"
        "80008000"
        "7fff7fff"
        "0000000000000000");
    ASSERT_EQ(payload.size(), 20u);
    BinaryData record(TYPE_AES_GROUND_INFO, payload.size(), payload.data());
    AesGroundInfoMsg got;
    testing::internal::CaptureStderr();
    largestRequest = 0;
    counting = true;
    const bool ok = got.unpack(record);
    counting = false;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error loading agim\n");
    EXPECT_FALSE(ok);
    EXPECT_LT(largestRequest.load(), 4096u);
    EXPECT_TRUE(got.cellRecords.empty());
}

// A grid's empty tiles keep no record: a message full of them costs a
// handful of blocks (the bitmaps and the growing effect list), not one or
// more per tile.
TEST(GroundGrid, emptyTilesAllocateNoBlocksOfTheirOwn) {
    // 1021 x 256 tiles, the most one message's bitmaps hold.
    Bytes payload = fromHex(
        "00000001"
        "00000000"
        "03fc00ff");
    payload.resize(payload.size() + 2 * (1021 * 256 / 8), 0);
    BinaryData record(TYPE_AES_GROUND_INFO, payload.size(), payload.data());
    AesGroundInfoMsg got;
    allocated = 0;
    counting = true;
    const bool ok = got.unpack(record);
    counting = false;
    ASSERT_TRUE(ok);
    EXPECT_EQ(got.cellRecords.size(), 1021u * 256u);
    EXPECT_TRUE(got.cellRecords.keptRecords().empty());
    EXPECT_EQ(got.cellRecords[261375].getType(), 0u);
    EXPECT_LT(allocated.load(), 64);
}

// A message class that owns the creatures it decodes, with a golden case
// whose record it decodes into one.
struct OwningCase {
    const char* className;
    const char* caseName;
    // Whether the message holds a decoded creature.
    bool (*holds)(const Msg& msg);
};

bool addEntityHolds(const Msg& m) {
    const auto& e = static_cast<const AesAddEntityMsg&>(m);
    return e.player || e.npc;
}

bool swingHolds(const Msg& m) {
    return static_cast<bool>(static_cast<const AesSwingMsg&>(m).attacker);
}

bool castChargeHolds(const Msg& m) {
    const auto& e = static_cast<const AesCastChargeMsg&>(m);
    return e.player || e.npc;
}

constexpr OwningCase kOwningCases[] = {
    {"AesAddEntityMsg", "main", &addEntityHolds},
    {"AesAddEntityMsg", "npc86", &addEntityHolds},
    {"AesSwingMsg", "main", &swingHolds},
    {"AesSwingMsg", "npcRecord", &swingHolds},
    {"AesCastChargeMsg", "main", &castChargeHolds},
    {"AesCastChargeMsg", "kind2Npc", &castChargeHolds},
};

class OwnedCreatures : public ::testing::TestWithParam<OwningCase> {};

// Every block allocated from the creation of a message to its destruction
// is freed by then: the destructor frees what unpack decoded, and a message
// that decoded nothing frees nothing of its own.
TEST_P(OwnedCreatures, destroyingTheMessageFreesWhatItDecoded) {
    const OwningCase& c = GetParam();
    const GoldenRow* row = nullptr;
    const auto rows = loadGoldenRows();
    for (const GoldenRow& r : rows) {
        row = r.className == c.className && r.caseName == c.caseName ? &r : row;
    }
    ASSERT_NE(row, nullptr);
    const MsgClass* cls = msgClassNamed(c.className);
    ASSERT_NE(cls, nullptr);
    const auto payload = payloadBytes(row->payload);
    ASSERT_TRUE(payload);
    BinaryData record(cls->type, payload->size(), payload->data());
    // Once before counting, so that tables made on first use are there.
    ASSERT_TRUE(cls->create()->unpack(record));

    allocated = 0;
    freed = 0;
    counting = true;
    auto msg = cls->create();
    const bool ok = msg->unpack(record);
    const bool holds = c.holds(*msg);
    const long heldBlocks = allocated - freed;
    msg.reset();
    auto fresh = cls->create();
    const bool freshHolds = c.holds(*fresh);
    fresh.reset();
    counting = false;
    EXPECT_TRUE(ok);
    EXPECT_TRUE(holds);
    EXPECT_GT(heldBlocks, 1);
    EXPECT_FALSE(freshHolds);
    EXPECT_EQ(allocated.load(), freed.load());
}

INSTANTIATE_TEST_SUITE_P(Messages, OwnedCreatures, ::testing::ValuesIn(kOwningCases),
                         [](const auto& i) {
                             return std::string(i.param.className) + "_" + i.param.caseName;
                         });

}  // namespace
