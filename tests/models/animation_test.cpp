/*
 * Tests Quaternion arithmetic and Animation: how keys are added (order, duplicates and the exact
 * stderr lines), the channel and time edits, the search for the next and previous key time, the
 * binary record written and read, and equality. Each test builds an Animation through its add and
 * edit methods and checks the keys through findChannel and getDuration. Record tests build
 * payloads with the Bytes helper, wrap them as type 3 records, and check the load result, the
 * printed errors and the read position. Equality tests change one copy and compare it both ways.
 */
#include "models/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "record_bytes.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The exact line printed for a late position key; the rotation and scale lines differ only in the
// kind.
const char* const kPositionLine =
    "Animation error: position keys are not being added chronologically, this likely will cause "
    "critical keys "
    "to be dropped\n";
const char* const kRotationLine =
    "Animation error: rotation keys are not being added chronologically, this likely will cause "
    "critical keys "
    "to be dropped\n";
const char* const kScaleLine =
    "Animation error: scale keys are not being added chronologically, this likely will cause "
    "critical keys "
    "to be dropped\n";

// Collects each key's time in the map's iteration order, so a test can compare the key times as a
// list.
std::vector<double> times(const auto& keys) {
    std::vector<double> out;
    for (const auto& entry : keys) {
        out.push_back(entry.first);
    }
    return out;
}

// i × j = k and j × i = −k. Normalising (2, 0, 0, 0) gives w 1. A magnitude of 1e-6 prints an
// error and leaves the quaternion unchanged.
TEST(Quaternion, hamiltonProductAndNormalisation) {
    const Quaternion i(0, 1, 0, 0);
    const Quaternion j(0, 0, 1, 0);
    const Quaternion k = i * j;
    EXPECT_EQ(k.w, 0);
    EXPECT_EQ(k.x, 0);
    EXPECT_EQ(k.y, 0);
    EXPECT_EQ(k.z, 1);
    const Quaternion minusK = j * i;
    EXPECT_EQ(minusK.z, -1);

    Quaternion q(2, 0, 0, 0);
    q.normalize();
    EXPECT_EQ(q.w, 1);
    Quaternion tiny(1e-6, 0, 0, 0);
    CaptureStderr();
    tiny.normalize();
    EXPECT_EQ(GetCapturedStderr(), "Quaternion err: magnitude of 1e-06\n");
    EXPECT_EQ(tiny.w, 1e-6);
}

// A key earlier than the last one is inserted in order with no message, and the duration stays at
// the latest time, 2.
TEST(AnimationKeys, oneEarlierKeyIsStoredSilently) {
    Animation a;
    a.addPositionKey(1, 2.0, {1, 1, 1});
    CaptureStderr();
    a.addPositionKey(1, 1.0, {2, 2, 2});
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(times(a.findChannel(1)->positionKeys), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(a.getDuration(), 2.0);
}

// Adding the same position at the same time is skipped silently. A different value at that time
// prints the error and replaces the stored key.
TEST(AnimationKeys, repeatedPositionKeyIsIgnoredButAChangedOneIsReported) {
    Animation a;
    a.addPositionKey(1, 0.0, {0, 0, 0});
    a.addPositionKey(1, 1.0, {1, 0, 0});
    CaptureStderr();
    a.addPositionKey(1, 1.0, {1, 0, 0});
    EXPECT_EQ(GetCapturedStderr(), "");
    CaptureStderr();
    a.addPositionKey(1, 1.0, {5, 0, 0});
    EXPECT_EQ(GetCapturedStderr(), kPositionLine);
    EXPECT_EQ(a.findChannel(1)->positionKeys.at(1.0), Vec3d(5, 0, 0));
}

// Unlike position keys, a rotation repeated exactly still prints an error. The late scale key at
// 0.5 is stored, which makes three keys.
TEST(AnimationKeys, rotationAndScaleKeysAlwaysReportALateKey) {
    Animation a;
    a.addRotationKey(1, 0.0, {});
    a.addRotationKey(1, 1.0, {0, 1, 0, 0});
    a.addScaleKey(1, 0.0, {1, 1, 1});
    a.addScaleKey(1, 1.0, {2, 2, 2});
    CaptureStderr();
    a.addRotationKey(1, 1.0, {0, 1, 0, 0});
    a.addScaleKey(1, 0.5, {2, 2, 2});
    EXPECT_EQ(GetCapturedStderr(), std::string(kRotationLine) + kScaleLine);
    EXPECT_EQ(a.findChannel(1)->scaleKeys.size(), 3u);
}

// When three keys in a row hold the same value, the middle one is dropped, for all three kinds.
TEST(AnimationKeys, middleOfThreeEqualKeysIsDropped) {
    Animation a;
    for (double t : {0.0, 1.0, 2.0}) {
        a.addPositionKey(4, t, {1, 2, 3});
        a.addScaleKey(4, t, {1, 1, 1});
        a.addRotationKey(4, t, {0.5, 0.5, 0.5, 0.5});
    }
    const AnimationChannel* c = a.findChannel(4);
    EXPECT_EQ(times(c->positionKeys), (std::vector<double>{0.0, 2.0}));
    EXPECT_EQ(times(c->scaleKeys), (std::vector<double>{0.0, 2.0}));
    EXPECT_EQ(times(c->rotationKeys), (std::vector<double>{0.0, 2.0}));
    EXPECT_EQ(a.getDuration(), 2.0);
}

// −q counts as a different value here, so no middle key is dropped, even though equals treats −q
// as the same rotation.
TEST(AnimationKeys, negatedRotationCountsAsDifferent) {
    Animation a;
    const Quaternion q(0.5, 0.5, 0.5, 0.5);
    a.addRotationKey(1, 0.0, q);
    a.addRotationKey(1, 1.0, q);
    a.addRotationKey(1, 2.0, q.negated());
    EXPECT_EQ(a.findChannel(1)->rotationKeys.size(), 3u);
}

// On a missing channel, translate and rotate create a key at time 0. A second translate adds to
// it: (1, 2, 3) + (1, 1, 1) = (2, 3, 4).
TEST(AnimationEditing, translateAndRotateCreateMissingChannels) {
    Animation a;
    EXPECT_TRUE(a.translateChannel(3, {1, 2, 3}));
    ASSERT_NE(a.findChannel(3), nullptr);
    EXPECT_EQ(a.findChannel(3)->positionKeys.at(0.0), Vec3d(1, 2, 3));
    EXPECT_TRUE(a.translateChannel(3, {1, 1, 1}));
    EXPECT_EQ(a.findChannel(3)->positionKeys.at(0.0), Vec3d(2, 3, 4));

    EXPECT_TRUE(a.rotateChannel(5, {0, 0, 1, 0}));
    EXPECT_EQ(a.findChannel(5)->rotationKeys.at(0.0).y, 1.0);
}

// Multiplying by the identity leaves only normalisation: (2, 0, 0, 0) becomes w 1, and (0, 0, 3,
// 4), whose magnitude is 5, becomes y 0.6 and z 0.8.
TEST(AnimationEditing, rotateByIdentityOnlyNormalises) {
    Animation a;
    a.addRotationKey(1, 0.0, {2, 0, 0, 0});
    a.addRotationKey(1, 1.0, {0, 0, 3, 4});
    a.rotateChannel(1, {1, 0, 0, 0});
    const auto& keys = a.findChannel(1)->rotationKeys;
    EXPECT_EQ(keys.at(0.0).w, 1.0);
    EXPECT_DOUBLE_EQ(keys.at(1.0).y, 0.6);
    EXPECT_DOUBLE_EQ(keys.at(1.0).z, 0.8);
}

// The duration is 1, so the blend ends at 1.25 with the first value. The scale kind ends at 0.5,
// so its last value (2, 2, 2) is first repeated at the duration, 1.0.
TEST(AnimationEditing, closeLoopAddsTheEndAndTheFirstValueAfterTheBlend) {
    Animation a;
    a.addPositionKey(1, 0.0, {0, 0, 0});
    a.addPositionKey(1, 1.0, {1, 0, 0});
    a.addScaleKey(2, 0.0, {1, 1, 1});
    a.addScaleKey(2, 0.5, {2, 2, 2});
    a.addRotationKey(2, 0.0, {});
    a.closeLoop(0.25);
    const auto& pos = a.findChannel(1)->positionKeys;
    EXPECT_EQ(times(pos), (std::vector<double>{0.0, 1.0, 1.25}));
    EXPECT_EQ(pos.at(1.25), Vec3d(0, 0, 0));
    const auto& scale = a.findChannel(2)->scaleKeys;
    EXPECT_EQ(times(scale), (std::vector<double>{0.0, 0.5, 1.0, 1.25}));
    EXPECT_EQ(scale.at(1.0), Vec3d(2, 2, 2));
    // A kind with a single key is left alone.
    EXPECT_EQ(a.findChannel(2)->rotationKeys.size(), 1u);
    EXPECT_EQ(a.getDuration(), 1.25);
}

// scaleTime multiplies every time by 0.5. removeKeysBetween(0.5, 2.0) drops the keys at 1 and 2
// but keeps the duration of 3. After shiftKeys the key first at 2 ends at 0.5 and the duration
// follows to 1.5. scaleAllChannels multiplies scale values by each component and leaves times
// alone.
TEST(AnimationEditing, timeEditsReAddKeys) {
    Animation a;
    for (double t : {0.0, 1.0, 2.0, 3.0}) {
        a.addPositionKey(1, t, {t, 0, 0});
    }
    Animation scaled = a;
    scaled.scaleTime(0.5);
    EXPECT_EQ(times(scaled.findChannel(1)->positionKeys),
              (std::vector<double>{0.0, 0.5, 1.0, 1.5}));
    EXPECT_EQ(scaled.getDuration(), 1.5);

    Animation pruned = a;
    pruned.removeKeysBetween(0.5, 2.0);
    EXPECT_EQ(times(pruned.findChannel(1)->positionKeys), (std::vector<double>{0.0, 3.0}));
    EXPECT_EQ(pruned.getDuration(), 3.0);

    Animation shifted = a;
    shifted.shiftKeys(2.0, 1.5);
    EXPECT_EQ(times(shifted.findChannel(1)->positionKeys),
              (std::vector<double>{0.0, 0.5, 1.0, 1.5}));
    // Two keys landing on one time: the later one in the old order wins.
    EXPECT_EQ(shifted.findChannel(1)->positionKeys.at(0.5), Vec3d(2, 0, 0));
    EXPECT_EQ(shifted.getDuration(), 1.5);

    Animation scaledValues = a;
    scaledValues.addScaleKey(1, 1.0, {1, 2, 3});
    scaledValues.scaleAllChannels({2, 2, 2});
    EXPECT_EQ(scaledValues.findChannel(1)->scaleKeys.at(1.0), Vec3d(2, 4, 6));
    EXPECT_EQ(scaledValues.getDuration(), 3.0);
}

// The appended keys start 1e-5 after a's duration of 2, so b's key at 1.0 lands at 3.00001. copyAs
// keeps the keys under a new name. Appending a to itself doubles channel 1's three keys to six.
TEST(AnimationEditing, appendAndCopyAs) {
    Animation a;
    a.addPositionKey(1, 0.0, {0, 0, 0});
    a.addPositionKey(1, 2.0, {1, 0, 0});
    Animation b;
    b.addPositionKey(1, 0.0, {5, 0, 0});
    b.addRotationKey(2, 1.0, {0, 1, 0, 0});
    a.append(b);
    const double start = 2.0 + 1e-5;
    EXPECT_EQ(times(a.findChannel(1)->positionKeys), (std::vector<double>{0.0, 2.0, start}));
    EXPECT_EQ(times(a.findChannel(2)->rotationKeys), (std::vector<double>{start + 1.0}));
    EXPECT_DOUBLE_EQ(a.getDuration(), start + 1.0);

    a.setName("walk");
    auto copy = a.copyAs("run");
    EXPECT_EQ(copy->getName(), "run");
    EXPECT_TRUE(copy->equals(a));
    a.append(a);
    EXPECT_EQ(a.findChannel(1)->positionKeys.size(), 6u);
}

struct KeyTimeCase {
    const char* name;
    double t;
    double next;
    double previous;
};

class AnimationKeyTimes : public ::testing::TestWithParam<KeyTimeCase> {};

// One key at 0.5 on channel 1 and one at 2.0 on channel 2. next finds the nearest key at or after
// t, or returns t when there is none. previous finds the nearest key strictly before t, or 0.
TEST_P(AnimationKeyTimes, searchAllKeysOfAllChannels) {
    Animation a;
    a.addPositionKey(1, 0.5, {0, 0, 0});
    a.addScaleKey(2, 2.0, {1, 1, 1});
    EXPECT_EQ(a.nextKeyTime(GetParam().t), GetParam().next);
    EXPECT_EQ(a.previousKeyTime(GetParam().t), GetParam().previous);
}

const KeyTimeCase kKeyTimes[] = {
    {"between", 1.0, 2.0, 0.5},
    {"afterLast", 3.0, 3.0, 2.0},
    {"onLastKey", 2.0, 2.0, 0.5},
    {"beforeFirst", 0.25, 0.5, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Models, AnimationKeyTimes, ::testing::ValuesIn(kKeyTimes),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(AnimationKeyTimes, emptyAnimationAndKeysAtZero) {
    Animation a;
    // With no keys, next returns t and previous returns 0.
    EXPECT_EQ(a.nextKeyTime(1.5), 1.5);
    EXPECT_EQ(a.previousKeyTime(1.5), 0.0);
    a.addPositionKey(1, 0.0, {});
    a.addPositionKey(1, 1e8, {1, 0, 0});
    // Key times of 0 and of 9999999 or more are never found.
    EXPECT_EQ(a.previousKeyTime(1.0), 0.0);
    EXPECT_EQ(a.nextKeyTime(1.0), 1.0);
}

// The payload the record test expects for its one-channel animation named "idle". Bytes appends
// fixed-width numbers and a text field in the order they are called.
Bytes oneChannelBytes() {
    return Bytes()
        .f64(2.0)
        .u64(1)
        .u64(7)
        .u64(1)
        .u64(1)
        .u64(1)
        .f64(0.0)
        .f64(1)
        .f64(2)
        .f64(3)
        .f64(0.5)
        .f64(1)
        .f64(0)
        .f64(0)
        .f64(0)
        .f64(2.0)
        .f64(4)
        .f64(5)
        .f64(6)
        .text("idle");
}

// The record type is 3. Writing, loading and writing again all give the same payload, and the
// loaded animation equals the built one. A default-constructed rotation key is part of the data.
TEST(AnimationRecord, writesExactBytesAndRoundTrips) {
    Animation a;
    a.setName("idle");
    a.addPositionKey(7, 0.0, {1, 2, 3});
    a.addRotationKey(7, 0.5, {});
    a.addScaleKey(7, 2.0, {4, 5, 6});
    BinaryData record = a.getBinary();
    EXPECT_EQ(record.getType(), 3u);
    EXPECT_EQ(payloadOf(record), oneChannelBytes().out);

    Animation loaded;
    BinaryData bytes = oneChannelBytes().asRecord(3);
    ASSERT_TRUE(loaded.load(bytes));
    EXPECT_TRUE(loaded.equals(a));
    EXPECT_EQ(loaded.getName(), "idle");
    EXPECT_EQ(payloadOf(loaded.getBinary()), oneChannelBytes().out);
}

// A record with no channels loads its duration alone. Rotations are kept exactly as read, without
// normalisation. The duration comes from the record even when a key lies beyond it.
TEST(AnimationRecord, durationOnlyRecordAndRotationsKeptAsRead) {
    Animation a;
    BinaryData bare = Bytes().f64(1.5).u64(0).text("").asRecord(3);
    ASSERT_TRUE(a.load(bare));
    EXPECT_EQ(a.getDuration(), 1.5);
    EXPECT_TRUE(a.getChannels().empty());

    BinaryData unnormalised = Bytes()
                                  .f64(0)
                                  .u64(1)
                                  .u64(1)
                                  .u64(0)
                                  .u64(1)
                                  .u64(0)
                                  .f64(0.25)
                                  .f64(2)
                                  .f64(0)
                                  .f64(0)
                                  .f64(0)
                                  .text("")
                                  .asRecord(3);
    ASSERT_TRUE(a.load(unnormalised));
    EXPECT_EQ(a.findChannel(1)->rotationKeys.at(0.25).w, 2.0);
    // Read keys do not raise the duration.
    EXPECT_EQ(a.getDuration(), 0.0);
}

struct BadRecord {
    const char* name;
    Bytes bytes;
    const char* messages;
};

class AnimationLoadFailure : public ::testing::TestWithParam<BadRecord> {};

// On any failure load returns false, prints the lines shown, and moves the read position back to
// just after the header.
TEST_P(AnimationLoadFailure, printsWhatWentWrong) {
    Animation a;
    BinaryData record = GetParam().bytes.asRecord(3);
    CaptureStderr();
    EXPECT_FALSE(a.load(record));
    EXPECT_EQ(GetCapturedStderr(), GetParam().messages);
    EXPECT_EQ(record.getReadPos(), BinaryData::kHeaderSize);
}

// The remaining count is the number of payload bytes left unread after the failure. A 101-byte
// name fails to read. A payload cut short in the name, in a rotation or in the duration fails to
// read. A payload with one byte too many reads but is rejected for the leftover byte.
const BadRecord kBadRecords[] = {
    {"oneExtraByte", Bytes().f64(1.5).u64(0).text("").u8(0),
     "Animation error: binary data remaining after load: 1\n"},
    {"nameOf101Bytes", Bytes().f64(1.5).u64(0).text(std::string(101, 'a')),
     "Animation error: binary read failure\nAnimation error: binary data remaining after load: "
     "101\n"},
    {"nameMissing", oneChannelBytes().cut(oneChannelBytes().size() - 8),
     "Animation error: binary read failure\n"},
    {"rotationCutOff", oneChannelBytes().cut(16 + 32 + 32 + 20),
     "Animation error: binary read failure\nAnimation error: binary data remaining after load: "
     "20\n"},
    {"durationCutOff", Bytes().u32(0),
     "Animation error: binary read failure\nAnimation error: binary data remaining after load: "
     "4\n"},
    // Counts larger than the bytes behind them stop the load at once.
    {"channelCountBeyondRecord", Bytes().f64(1).u64(1ull << 62).text(""),
     "Animation error: binary read failure\nAnimation error: binary data remaining after load: "
     "4\n"},
    {"keyCountBeyondRecord", Bytes().f64(1).u64(1).u64(1).u64(~0ull).u64(0).u64(0).text(""),
     "Animation error: binary read failure\nAnimation error: binary data remaining after load: "
     "4\n"},
};

INSTANTIATE_TEST_SUITE_P(Models, AnimationLoadFailure, ::testing::ValuesIn(kBadRecords),
                         [](const auto& i) { return std::string(i.param.name); });

struct EqualityCase {
    const char* name;
    std::function<void(Animation&)> change;
    bool equal;
};

class AnimationEquality : public ::testing::TestWithParam<EqualityCase> {};

// Both copies come from the same build, and only b is changed. Comparing in both directions checks
// that equals gives the same answer each way.
TEST_P(AnimationEquality, comparesKeysNotNames) {
    auto build = [] {
        Animation a;
        a.addPositionKey(1, 0.0, {1, 2, 3});
        a.addRotationKey(1, 1.0, {0.6, 0.8, 0, 0});
        a.addScaleKey(2, 0.5, {1, 1, 1});
        return a;
    };
    Animation a = build();
    Animation b = build();
    GetParam().change(b);
    EXPECT_EQ(a.equals(b), GetParam().equal);
    EXPECT_EQ(b.equals(a), GetParam().equal);
}

// const_cast edits the stored rotation in place, so the change bypasses the checks and normalising
// that add and rotate would apply.
Quaternion& rotationAt(Animation& a) {
    return const_cast<Quaternion&>(a.findChannel(1)->rotationKeys.at(1.0));
}

// Names are ignored, and so is a negated rotation. Rotations are compared with a tolerance between
// 1e-12 and 1e-10, but a position change of 1e-12 already counts as different. The duration, an
// extra key and a missing channel each make the animations unequal.
const EqualityCase kEqualityCases[] = {
    {"nameIgnored", [](Animation& a) { a.setName("other"); }, true},
    {"negatedRotationIsTheSame", [](Animation& a) { rotationAt(a) = rotationAt(a).negated(); },
     true},
    {"rotationWithinTolerance", [](Animation& a) { rotationAt(a).x += 1e-12; }, true},
    {"rotationBeyondTolerance", [](Animation& a) { rotationAt(a).x += 1e-10; }, false},
    {"positionDiffers",
     [](Animation& a) {
         a.translateChannel(1, {0, 0, 1e-12});
     },
     false},
    {"durationDiffers", [](Animation& a) { a.setDuration(9); }, false},
    {"extraKey",
     [](Animation& a) {
         a.addScaleKey(2, 3.0, {1, 1, 1});
     },
     false},
    {"channelMissing", [](Animation& a) { a.removeChannel(2); }, false},
};

INSTANTIATE_TEST_SUITE_P(Models, AnimationEquality, ::testing::ValuesIn(kEqualityCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
