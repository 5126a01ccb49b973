/*
 * Checks how a Quest turns into a quest record and back. toBinary writes the fixed fields in
 * order, then one full item record for each filled reward slot, and fromBinary or the (record, ok)
 * constructor reads them back. The helpers build a sample quest whose fields all differ from their
 * defaults, and one reward of each item class. optionsOf and slotsOf expose the four option slots
 * by index, and kFieldsInOrder pairs each field's byte width with a copier so the truncation test
 * can build the quest a partial read should leave.
 */
#include "world/quest.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "item_fields.h"
#include "models/record_bytes.h"
#include "world/armor.h"
#include "world/gold.h"
#include "world/item_record.h"
#include "world/weapon.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// One reward of each class, every field away from its default; the plain
// item comes from a full record, so its flag and value are set too.
std::unique_ptr<Item> plainReward() {
    BinaryData record = Bytes().u16(107).u8(7).u16(180).u8(3).u64(0x0102030405060708ULL)
                            .asRecord(kItemFullRecord);
    // ok starts false, so the check below shows that readItem itself reported success rather than
    // the initial value.
    bool ok = false;
    std::unique_ptr<Item> item = readItem(record, ok);
    EXPECT_TRUE(ok);
    return item;
}

// 5000000000 is above 2^32 (4294967296), so a count narrowed to 32 bits would change and break the
// round trips.
std::unique_ptr<Item> goldReward() { return std::make_unique<Gold>(5000000000ULL); }

std::unique_ptr<Item> armorReward() {
    auto armor = std::make_unique<Armor>(10);
    // A prefix, a stat and the female flag give equals fields that differ from a bare Armor(10),
    // which the equality test relies on.
    armor->setPrefix(1, 14);
    armor->setStat(2, 21);
    armor->setFemaleVersion(true);
    return armor;
}

std::unique_ptr<Item> weaponReward() {
    // Weapon 1004 with both a prefix and a stat set, so a reward read back must keep both
    // attributes to compare equal.
    auto weapon = std::make_unique<Weapon>(1004);
    weapon->setPrefix(3, 21);
    weapon->setStat(1, 14);
    return weapon;
}

// Every field away from its default and from the others' bytes, no items.
std::unique_ptr<Quest> sampleQuest() {
    auto q = std::make_unique<Quest>();
    // Each value shows up a misplaced or narrowed field: requirementType is negative and written
    // as a signed 32-bit value, lvlMax 181 and contributionReward 200 exceed 127, fixedExpReward
    // has its top bit set, and goldReward needs more than 32 bits.
    q->id = 0x01020304;
    q->title = "Wolves";
    q->description = "Thin the pack.";
    q->isDaily = true;
    q->isKillRequirement = true;
    q->TownNeutral = true;
    q->Town2 = true;
    q->requirementType = -7;
    q->requirementAmt = 0x1234;
    q->lvlMin = 5;
    q->lvlMax = 181;
    q->fixedExpReward = 0xA0B0C0D0;
    q->lvlMultExpReward = 0.5f;
    q->maxExpReward = 70000;
    q->contributionReward = 200;
    q->goldReward = 5000000000ULL;
    return q;
}

std::unique_ptr<Quest> sampleQuestWithAllRewards() {
    auto q = sampleQuest();
    q->itemOption1 = plainReward();
    q->itemOption2 = goldReward();
    q->itemOption3 = armorReward();
    q->itemOption4 = weaponReward();
    return q;
}

// Raw pointers in slot order 1 to 4, used for presence checks and to show by address that a failed
// read left the held rewards in place; ownership stays with the quest.
std::array<const Item*, 4> optionsOf(const Quest& q) {
    return {q.itemOption1.get(), q.itemOption2.get(), q.itemOption3.get(), q.itemOption4.get()};
}

// Pointers to the owning slots themselves, so a caller can fill slot i by index, as the truncation
// test does with clones.
std::array<std::unique_ptr<Item>*, 4> slotsOf(Quest& q) {
    return {&q.itemOption1, &q.itemOption2, &q.itemOption3, &q.itemOption4};
}

// The record's bytes as raw bytes of a type-206 record, cut to n.
BinaryData cutRecord(const BinaryData& record, uint64_t n) {
    // The copy keeps the quest type, so fromBinary passes its type check and can fail only on the
    // shortened length.
    return BinaryData(kQuestRecord, n, record.payload());
}

TEST(QuestRecord, writesEveryFieldBigEndianThenTheRewardRecords) {
    auto q = sampleQuest();
    // Only option 2 is filled, so the reward part of the payload is the single gold record and the
    // first flag byte carries only the 0x20 option bit.
    q->itemOption2 = std::make_unique<Gold>(77);
    const BinaryData record = q->toBinary();
    EXPECT_EQ(record.getType(), kQuestRecord);
    const Bytes expected = Bytes()
                               .u32(0x01020304)
                               .text("Wolves")
                               .text("Thin the pack.")
                               .u8(0x23)  // daily, kill, option 2
                               .u8(0x05)  // neutral, second town
                               .i32(-7)
                               .u16(0x1234)
                               .u16(5)
                               .u16(181)
                               .u32(0xA0B0C0D0)
                               .f32(0.5f)
                               .u32(70000)
                               .u8(200)
                               .u64(5000000000ULL)
                               .record(kGoldFullRecord, Bytes().u64(77));
    // The comparison covers field order and widths in the payload; the record type is checked
    // separately above.
    EXPECT_EQ(payloadOf(record), expected.out);
}

// Which flags and options a quest has, and the two flag bytes it writes.
struct FlagCase {
    const char* name;
    // Applied to a default Quest; each lambda sets only the flags and slots its case names.
    std::function<void(Quest&)> set;
    // From the cases: daily 0x01, kill requirement 0x02, item requirement 0x04, and options 1 to 4
    // as 0x10, 0x20, 0x40 and 0x80, so daily, item requirement and option 4 give 0x85.
    uint8_t flagsA;
    // Town1 alone gives 0x02, and TownNeutral with Town2 together give 0x05.
    uint8_t flagsB;
};

const std::vector<FlagCase> kFlagCases = {
    {"noFlagsNoOptions", [](Quest&) {}, 0x00, 0x00},
    {"dailyItemRequirementAndOption4",
     [](Quest& q) {
         q.isDaily = true;
         q.isItemRequirement = true;
         // Option 4 alone checks that a reward is read back into its own slot rather than the
         // first free one.
         q.itemOption4 = goldReward();
     },
     0x85, 0x00},
    {"neutralAndSecondTown",
     [](Quest& q) {
         q.TownNeutral = true;
         q.Town2 = true;
     },
     0x00, 0x05},
    {"killAndFirstTown",
     [](Quest& q) {
         q.isKillRequirement = true;
         q.Town1 = true;
     },
     0x02, 0x02},
    {"onlyOption3", [](Quest& q) { q.itemOption3 = armorReward(); }, 0x40, 0x00},
    {"allOptions",
     [](Quest& q) {
         q.itemOption1 = plainReward();
         q.itemOption2 = goldReward();
         q.itemOption3 = armorReward();
         q.itemOption4 = weaponReward();
     },
     0xF0, 0x00},
};

class QuestFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(QuestFlags, travelInTwoBytesAndOptionsKeepTheirPlaces) {
    Quest q;  // empty texts: the flag bytes are payload bytes 12 and 13
    GetParam().set(q);
    BinaryData record = q.toBinary();
    const std::vector<uint8_t> payload = payloadOf(record);
    // Asserted first so the indexing below stays in bounds on a short record.
    ASSERT_GE(payload.size(), 14u);
    EXPECT_EQ(payload[12], GetParam().flagsA);
    EXPECT_EQ(payload[13], GetParam().flagsB);

    bool ok = false;
    // The constructor reports success through ok; equals then covers fields and rewards, and the
    // loop below compares presence slot by slot.
    const Quest copy(record, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(copy.equals(q));
    const auto written = optionsOf(q);
    const auto read = optionsOf(copy);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(read[i] != nullptr, written[i] != nullptr) << "option " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(World, QuestFlags, ::testing::ValuesIn(kFlagCases), caseName);

TEST(QuestRecord, withoutOptionsEndsAfterTheGoldReward) {
    auto q = sampleQuest();
    const BinaryData record = q->toBinary();
    const uint64_t texts = 4 + q->title.size() + 4 + q->description.size();
    // For the sample, the texts take 4 + 6 + 4 + 14 = 28 bytes and the fixed fields around them 4
    // + 33, so the record is 65 bytes with no reward records.
    EXPECT_EQ(record.size(), 4 + texts + 1 + 1 + 4 + 2 + 2 + 2 + 4 + 4 + 4 + 1 + 8);
    // The last eight bytes must be the gold reward, showing nothing follows it when no option bit
    // is set.
    EXPECT_EQ(std::vector<uint8_t>(record.payload() + record.size() - 8,
                                   record.payload() + record.size()),
              Bytes().u64(5000000000ULL).out);
}

TEST(QuestRecord, roundTripsOneRewardOfEachClass) {
    const auto original = sampleQuestWithAllRewards();
    BinaryData record = original->toBinary();
    bool ok = false;
    const Quest copy(record, ok);
    ASSERT_TRUE(ok);
    // equals is checked in both directions, so a one-sided comparison would show up.
    EXPECT_TRUE(copy.equals(*original));
    EXPECT_TRUE(original->equals(copy));
    // The casts show the reader rebuilt each reward as its own class, not as a plain Item; slot 1
    // holds the plain item and needs no cast.
    EXPECT_NE(dynamic_cast<const Gold*>(copy.itemOption2.get()), nullptr);
    EXPECT_NE(dynamic_cast<const Armor*>(copy.itemOption3.get()), nullptr);
    EXPECT_NE(dynamic_cast<const Weapon*>(copy.itemOption4.get()), nullptr);
    // Writing the copy again must give the same bytes, so the round trip changes no field.
    EXPECT_EQ(copy.toBinary(), record);
}

// A title and a description at and just over the lengths a record may carry.
struct TextCase {
    const char* name;
    size_t titleLength;
    size_t descriptionLength;
    bool ok;
};

// The limits are 100 characters for the title and 20000 for the description; one character more
// makes the read fail.
const TextCase kTextCases[] = {
    {"longestTitle", 100, 1, true},
    {"titleOneOver", 101, 1, false},
    {"longestDescription", 1, 20000, true},
    {"descriptionOneOver", 1, 20001, false},
};

class QuestTextLimits : public ::testing::TestWithParam<TextCase> {};

TEST_P(QuestTextLimits, acceptTextsUpToTheirLimit) {
    auto q = sampleQuest();
    q->title.assign(GetParam().titleLength, 't');
    q->description.assign(GetParam().descriptionLength, 'd');
    BinaryData record = q->toBinary();
    Quest copy;
    // The limit is checked on reading: a failing case must make fromBinary return false and leave
    // a quest that no longer equals the source.
    EXPECT_EQ(copy.fromBinary(record), GetParam().ok);
    EXPECT_EQ(copy.equals(*q), GetParam().ok);
}

INSTANTIATE_TEST_SUITE_P(World, QuestTextLimits, ::testing::ValuesIn(kTextCases), caseName);

TEST(QuestEquality, comparesTheExperienceShareAsAFloat) {
    auto plus = sampleQuest();
    auto minus = sampleQuest();
    plus->lvlMultExpReward = 0.0f;
    minus->lvlMultExpReward = -0.0f;
    // The share is compared by value as IEEE floats compare, so +0.0 and -0.0 match, and a NaN
    // share makes a quest unequal even to itself.
    EXPECT_TRUE(plus->equals(*minus));
    EXPECT_TRUE(minus->equals(*plus));

    auto nan = sampleQuest();
    nan->lvlMultExpReward = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(nan->equals(*nan));
}

TEST(QuestEquality, anOptionPresentOnOneSideOnlyDiffers) {
    auto a = sampleQuestWithAllRewards();
    auto b = sampleQuestWithAllRewards();
    EXPECT_TRUE(a->equals(*b));
    // A missing option on either side makes the quests differ, whichever side calls equals.
    b->itemOption3.reset();
    EXPECT_FALSE(a->equals(*b));
    EXPECT_FALSE(b->equals(*a));
    // Same class in the same slot but without the prefix, stat and female flag: rewards are
    // compared by content, not only by class.
    b->itemOption3 = std::make_unique<Armor>(10);  // same place, other fields
    EXPECT_FALSE(a->equals(*b));
    b->itemOption3 = armorReward();
    // With the rewards matching again, a changed title alone still makes the quests differ.
    b->title += "!";
    EXPECT_FALSE(a->equals(*b));
}

TEST(QuestRecord, aRecordOfAnotherTypeChangesNothing) {
    auto held = sampleQuestWithAllRewards();
    const std::array<const Item*, 4> before = optionsOf(*held);
    BinaryData other = sampleQuest()->toBinary();
    other.setType(205);
    EXPECT_FALSE(held->fromBinary(other));
    // The same addresses show the rewards were neither replaced nor freed, and equals against a
    // fresh sample shows no scalar field changed.
    EXPECT_EQ(optionsOf(*held), before);
    EXPECT_TRUE(held->equals(*sampleQuestWithAllRewards()));
}

TEST(QuestRecord, readingDropsTheRewardsHeldBefore) {
    auto held = sampleQuestWithAllRewards();
    BinaryData plain = sampleQuest()->toBinary();
    // A successful read of a quest with no option bits empties all four slots, releasing what they
    // held.
    ASSERT_TRUE(held->fromBinary(plain));
    EXPECT_EQ(optionsOf(*held), (std::array<const Item*, 4>{}));
}

// Copies one field (or the fields of one flag byte) from a quest to another,
// in record order.
using FieldCopy = std::function<void(Quest&, const Quest&)>;

// Text entries carry width 0 because their size depends on the content; the truncation test counts
// 4 plus the text length for them. Each flag byte is one entry, since a cut cannot fall inside a
// byte.
const std::vector<std::pair<uint64_t, FieldCopy>> kFieldsInOrder = {
    {4, [](Quest& to, const Quest& from) { to.id = from.id; }},
    {0, [](Quest& to, const Quest& from) { to.title = from.title; }},
    {0, [](Quest& to, const Quest& from) { to.description = from.description; }},
    {1,
     [](Quest& to, const Quest& from) {
         to.isDaily = from.isDaily;
         to.isKillRequirement = from.isKillRequirement;
         to.isItemRequirement = from.isItemRequirement;
     }},
    {1,
     [](Quest& to, const Quest& from) {
         to.TownNeutral = from.TownNeutral;
         to.Town1 = from.Town1;
         to.Town2 = from.Town2;
     }},
    {4, [](Quest& to, const Quest& from) { to.requirementType = from.requirementType; }},
    {2, [](Quest& to, const Quest& from) { to.requirementAmt = from.requirementAmt; }},
    {2, [](Quest& to, const Quest& from) { to.lvlMin = from.lvlMin; }},
    {2, [](Quest& to, const Quest& from) { to.lvlMax = from.lvlMax; }},
    {4, [](Quest& to, const Quest& from) { to.fixedExpReward = from.fixedExpReward; }},
    {4, [](Quest& to, const Quest& from) { to.lvlMultExpReward = from.lvlMultExpReward; }},
    {4, [](Quest& to, const Quest& from) { to.maxExpReward = from.maxExpReward; }},
    {1, [](Quest& to, const Quest& from) { to.contributionReward = from.contributionReward; }},
    {8, [](Quest& to, const Quest& from) { to.goldReward = from.goldReward; }},
};

// A record cut after any field or reward record fails; the fields before the
// cut hold what was read, the rest keep their values, and the rewards read
// so far are held (owned: the sanitizer build checks nothing leaks).
TEST(QuestRecord, aCutAtEveryFieldBoundaryFailsKeepingWhatWasRead) {
    const auto original = sampleQuestWithAllRewards();
    const BinaryData record = original->toBinary();

    std::vector<uint64_t> fieldEnds;
    uint64_t end = 0;
    for (size_t i = 0; i < kFieldsInOrder.size(); ++i) {
        const uint64_t textLength =
            i == 1 ? original->title.size() : i == 2 ? original->description.size() : 0;
        // For the sample, the field ends are 4, 14, 32, 33, 34, 38, 40, 42, 44, 48, 52, 56, 57 and
        // 65.
        end += i == 1 || i == 2 ? 4 + textLength : kFieldsInOrder[i].first;
        fieldEnds.push_back(end);
    }
    std::vector<uint64_t> rewardEnds;
    for (const Item* reward : optionsOf(*original)) {
        // fullSize counts each reward record with its header, as it sits inside the quest record.
        end += reward->getFullBinary().fullSize();
        rewardEnds.push_back(end);
    }
    // Checks the layout computed here against the real record before any cut relies on it.
    ASSERT_EQ(end, record.size());

    // Builds the quest a cut read should leave: the first fields and clones of the first rewards
    // copied from the original, everything else at its default.
    auto expectCut = [&](uint64_t cut, size_t fields, size_t rewards) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        Quest expected;
        for (size_t i = 0; i < fields; ++i) {
            kFieldsInOrder[i].second(expected, *original);
        }
        const auto from = optionsOf(*original);
        const auto to = slotsOf(expected);
        for (size_t i = 0; i < rewards; ++i) {
            *to[i] = from[i]->clone();
        }
        Quest read;
        read.itemOption1 = goldReward();  // held before: dropped by the read
        BinaryData cutOff = cutRecord(record, cut);
        EXPECT_FALSE(read.fromBinary(cutOff));
        // With no rewards read, slot 1 of expected is empty, so equality also shows that the
        // failed read released the gold held before.
        EXPECT_TRUE(read.equals(expected));
    };
    // A cut at 0 reads no field at all, yet the read must still fail and drop the held reward.
    expectCut(0, 0, 0);
    for (size_t i = 0; i < fieldEnds.size(); ++i) {
        expectCut(fieldEnds[i], i + 1, 0);
    }
    // The last reward end is the whole record, which would read successfully, so it is skipped.
    for (size_t i = 0; i + 1 < rewardEnds.size(); ++i) {
        // A cut inside the next reward keeps only the rewards before it; a partly read reward is
        // not held.
        expectCut(rewardEnds[i], fieldEnds.size(), i + 1);
        // Inside the next reward's header and inside its payload.
        expectCut(rewardEnds[i] + 8, fieldEnds.size(), i + 1);
        expectCut(rewardEnds[i] + 17, fieldEnds.size(), i + 1);
    }
}

TEST(QuestRecord, aRewardOfNoItemTypeIsLeftOutAndFailsTheRead) {
    // Option bits 0x30 announce rewards 1 and 2; the first reward record has type 7, which no item
    // class takes.
    BinaryData record = Bytes()
                            .u32(9)
                            .text("t")
                            .text("d")
                            .u8(0x30)  // options 1 and 2
                            .u8(0)
                            .zeros(4 + 2 + 2 + 2 + 4 + 4 + 4 + 1 + 8)
                            .record(7, Bytes().u16(1))
                            .record(kGoldFullRecord, Bytes().u64(12))
                            .asRecord(kQuestRecord);
    Quest q;
    CaptureStderr();
    EXPECT_FALSE(q.fromBinary(record));
    // The unknown reward is reported on stderr and its slot stays empty, but reading goes on: the
    // gold record after it still fills slot 2.
    EXPECT_EQ(GetCapturedStderr(), "unknown item 7\n");
    EXPECT_EQ(q.itemOption1, nullptr);
    ASSERT_NE(q.itemOption2, nullptr);
    EXPECT_EQ(q.itemOption2->getCount(), 12u);
}

TEST(QuestRecord, aRewardThatFailsToLoadIsHeldAndFailsTheRead) {
    // Armour prefix kind 6 is out of range.
    const Bytes badArmor = Bytes().u8(0x60).u8(1).u8(0).u16(10).u16(10).u8(1).u8(2).u8(3).u8(0);
    BinaryData record = Bytes()
                            .u32(9)
                            .text("t")
                            .text("d")
                            .u8(0x10)
                            .u8(0)
                            .zeros(4 + 2 + 2 + 2 + 4 + 4 + 4 + 1 + 8)
                            .record(kArmorRecord, badArmor)
                            .asRecord(kQuestRecord);
    // ok starts true, so the false result shows the constructor wrote it.
    bool ok = true;
    CaptureStderr();
    // Unlike an unknown type, a reward whose own load fails prints nothing and stays in its slot,
    // while the quest read still fails through ok.
    const Quest q(record, ok);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_FALSE(ok);
    EXPECT_NE(dynamic_cast<const Armor*>(q.itemOption1.get()), nullptr);
}

}  // namespace
