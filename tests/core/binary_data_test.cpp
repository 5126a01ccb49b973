/*
 * Tests BinaryData, a typed record with a 16-byte header holding its type and payload length,
 * followed by the payload. Numbers are written big-endian and read back through a position that
 * starts after the header. Records can nest, grow by set capacity rules, be copied, moved or
 * compared, and be saved to or loaded from a file. Expected bytes are built with packFileBytes, so
 * header layout is checked by comparison rather than spelled out here. File tests also check the
 * one-line stderr message each failure prints.
 */
#include "core/binary_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/matrix4x4.h"
#include "core/vec3d.h"
#include "packkit/pack_writer.h"
#include "support/common/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The full buffer, header and payload, as it would be written raw.
Bytes serialised(const BinaryData& data) {
    return Bytes(data.buffer(), data.buffer() + data.fullSize());
}

Bytes header(uint64_t type, uint64_t length) {
    return packFileBytes(type, length, {});
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the double's bit pattern most significant byte first, the order the record uses for
// numbers.
Bytes bigEndianDouble(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    Bytes out;
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(bits >> shift));
    }
    return out;
}

// Type 7 with a 4-byte payload: fullSize is 16 + 4 = 20, and 1 is stored as 00 00 00 01.
TEST(BinaryDataBytes, writesTypeLengthAndBigEndianNumber) {
    BinaryData data(7);
    const uint32_t one = 1;
    data.appendNumber(&one, 4);
    EXPECT_EQ(serialised(data), concat(header(7, 4), {0, 0, 0, 1}));
    EXPECT_EQ(data.size(), 4U);
    EXPECT_EQ(data.fullSize(), 20U);
}

// The three doubles are reversed as one 24-byte block. Each comes out big-endian, but the order
// flips to 3.0, 2.0, 1.0, and reading reverses it back.
TEST(BinaryDataBytes, reversesAVectorAsOneBlock) {
    BinaryData data(1);
    const Vec3d v(1.0, 2.0, 3.0);
    data.append(v);
    const Bytes expected =
        concat(concat(concat(header(1, 24), bigEndianDouble(3.0)), bigEndianDouble(2.0)),
               bigEndianDouble(1.0));
    EXPECT_EQ(serialised(data), expected);
    Vec3d back;
    ASSERT_TRUE(data.read(back));
    EXPECT_EQ(back, v);
    EXPECT_EQ(data.bytesLeft(), 0U);
}

// Matrix elements are reversed one by one, so they stay in storage order, unlike the whole-block
// vector.
TEST(BinaryDataBytes, writesMatrixElementsEachReversedInStorageOrder) {
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i) {
        m.values[i] = i + 0.5;
    }
    BinaryData data(2);
    data.appendMatrix(m.values);
    Bytes expected = header(2, 128);
    for (int i = 0; i < 16; ++i) {
        expected = concat(expected, bigEndianDouble(i + 0.5));
    }
    EXPECT_EQ(serialised(data), expected);
    Matrix4x4 back;
    ASSERT_TRUE(data.readMatrix(back.values));
    EXPECT_EQ(std::memcmp(back.values, m.values, sizeof m.values), 0);
}

// 20 bytes hold two doubles and 4 bytes over. The read fills two elements, stops at the third,
// which keeps 9.0, and leaves the 4 bytes unread.
TEST(BinaryDataBytes, matrixReadStopsAtTheFirstShortElement) {
    BinaryData data(2, 20, Bytes(20, 0).data());
    double values[16];
    for (double& v : values) {
        v = 9.0;
    }
    EXPECT_FALSE(data.readMatrix(values));
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(values[1], 0.0);
    EXPECT_EQ(values[2], 9.0);
    EXPECT_EQ(data.bytesLeft(), 4U);
}

// The length 3 exceeds the limit 2, so the read fails with text unchanged; the four length bytes
// are still consumed, leaving the position at 16 + 4 = 20.
TEST(BinaryDataBytes, stringIsLengthThenBytesAndOverlongReadConsumesTheLength) {
    BinaryData data(3);
    data.appendString("abc");
    EXPECT_EQ(serialised(data), concat(header(3, 7), {0, 0, 0, 3, 'a', 'b', 'c'}));
    std::string text = "keep";
    EXPECT_FALSE(data.readString(text, 2));
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(data.getReadPos(), 20U);
    data.rewind();
    ASSERT_TRUE(data.readString(text, 3));
    EXPECT_EQ(text, "abc");
}

// A length of 9 with only 2 bytes after it fails after consuming the length. A length field cut to
// 3 bytes consumes nothing.
TEST(BinaryDataBytes, stringLongerThanTheBytesLeftFails) {
    const Bytes payload = {0, 0, 0, 9, 'a', 'b'};
    BinaryData data(3, payload.size(), payload.data());
    std::string text;
    EXPECT_FALSE(data.readString(text, 100));
    EXPECT_EQ(data.bytesLeft(), 2U);
    const Bytes shortLength = {0, 0, 1};
    BinaryData tooShort(3, shortLength.size(), shortLength.data());
    EXPECT_FALSE(tooShort.readString(text, 100));
    EXPECT_EQ(tooShort.bytesLeft(), 3U);
}

// A short number read leaves both the value and the position untouched. A zero-width read succeeds
// without moving.
TEST(BinaryDataBytes, shortNumberReadConsumesNothingAndZeroWidthSucceeds) {
    BinaryData data(1, 7, Bytes(7, 0xAB).data());
    uint64_t value = 5;
    EXPECT_FALSE(data.readNumber(&value, 8));
    EXPECT_EQ(value, 5U);
    EXPECT_EQ(data.bytesLeft(), 7U);
    EXPECT_TRUE(data.readNumber(&value, 0));
    EXPECT_EQ(data.bytesLeft(), 7U);
    Bytes out(7);
    EXPECT_FALSE(data.readBytes(out.data(), 8));
    EXPECT_TRUE(data.readBytes(out.data(), 7));
    EXPECT_EQ(out, Bytes(7, 0xAB));
}

// capacity is the buffer size each case expects after adopting its bytes or falling back.
struct RawCase {
    const char* name;
    Bytes bytes;
    bool adopted;
    uint64_t capacity;
};

class RawAdoption : public ::testing::TestWithParam<RawCase> {};

TEST_P(RawAdoption, adoptsOnlyAWholeRecord) {
    const RawCase& c = GetParam();
    // Adopts the bytes only when the header's length matches the bytes given exactly. Otherwise
    // the record becomes an empty kMalformedRecordType.
    const BinaryData data(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(data.getCapacity(), c.capacity);
    if (c.adopted) {
        EXPECT_EQ(serialised(data), c.bytes);
        EXPECT_EQ(data.getType(), 9U);
    } else {
        EXPECT_EQ(data.getType(), kMalformedRecordType);
        EXPECT_EQ(data.size(), 0U);
        EXPECT_EQ(serialised(data), header(kMalformedRecordType, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(BinaryData, RawAdoption,
                         ::testing::Values(RawCase{"fifteenBytes", Bytes(15, 0), false, 64},
                                           RawCase{"headerSaysMoreThanGiven",
                                                   concat(header(9, 5), Bytes(4, 1)), false, 64},
                                           RawCase{"headerSaysLessThanGiven",
                                                   concat(header(9, 5), Bytes(6, 1)), false, 64},
                                           RawCase{"exactRecord",
                                                   concat(header(9, 5), {1, 2, 3, 4, 5}), true, 58},
                                           RawCase{"emptyRecord", header(9, 0), true, 48}),
                         [](const auto& p) { return std::string(p.param.name); });

// appendData stores the whole nested record with its own header, so the outer payload equals
// inner.fullSize() and readData restores the type.
TEST(BinaryDataRecords, nestedRecordRoundTrips) {
    BinaryData inner(77);
    inner.appendString("inner");
    const int16_t small = -2;
    inner.append(small);
    BinaryData outer(1);
    outer.appendData(inner);
    EXPECT_EQ(outer.size(), inner.fullSize());
    BinaryData back;
    ASSERT_TRUE(outer.readData(back));
    EXPECT_EQ(back.getType(), 77U);
    EXPECT_TRUE(back == inner);
    EXPECT_TRUE(back.sameBytes(inner));
}

TEST(BinaryDataRecords, nestedReadRejectsTruncation) {
    BinaryData inner(5);
    inner.appendString("payload");
    BinaryData outer(1);
    outer.appendData(inner);
    const Bytes whole = serialised(outer);
    // Cut the outer payload at every length short of the whole nested record.
    for (uint64_t keep = 0; keep < inner.fullSize(); ++keep) {
        // whole.data() + 16 skips the outer header, so cut holds the first keep bytes of the
        // nested record.
        BinaryData cut(1, keep, whole.data() + 16);
        BinaryData dest;
        EXPECT_FALSE(cut.readData(dest)) << keep;
        EXPECT_EQ(dest.size(), 0U) << keep;
    }
}

// Appending itself uses the record as it was before the call: the 6-byte payload plus its 22-byte
// full form gives 28, and that nested copy reads back intact.
TEST(BinaryDataRecords, appendingItselfDoublesThePayload) {
    BinaryData data(4);
    data.appendString("xy");
    const Bytes before = serialised(data);
    data.appendData(data);
    EXPECT_EQ(data.size(), 6U + before.size());
    BinaryData self(before.data(), before.size());
    std::string text;
    ASSERT_TRUE(data.readString(text, 10));
    BinaryData nested;
    ASSERT_TRUE(data.readData(nested));
    EXPECT_TRUE(nested == self);
}

// When the buffer is full, capacity becomes twice the current size plus the bytes needed. 64 plus
// one byte gives 130, and 130 plus 100 gives 460. A matrix grows only once for all sixteen
// elements.
TEST(BinaryDataRecords, growthFollowsTheCapacityRules) {
    BinaryData data(1);
    EXPECT_EQ(data.getCapacity(), 64U);
    data.appendBytes(Bytes(48, 1).data(), 48);  // exactly full: 16 + 48
    EXPECT_EQ(data.getCapacity(), 64U);
    data.appendByte(2);  // 2 x 64 + 2
    EXPECT_EQ(data.getCapacity(), 130U);
    data.appendBytes(Bytes(100, 3).data(), 100);  // 2 x (130 + 100)
    EXPECT_EQ(data.getCapacity(), 460U);
    BinaryData strings(1, 44, Bytes(44, 0).data());  // capacity 108, 60 in use
    strings.appendString("");                        // the length fits: 64 bytes in use
    EXPECT_EQ(strings.getCapacity(), 108U);
    BinaryData full(1, 48, Bytes(48, 0).data());  // capacity 112, 64 in use
    full.appendBytes(Bytes(48, 0).data(), 48);    // exactly full again
    full.appendString("");                        // 2 x 112 + 8
    EXPECT_EQ(full.getCapacity(), 232U);
    BinaryData matrix(1, 48, Bytes(48, 0).data());
    matrix.appendBytes(Bytes(48, 0).data(), 48);
    Matrix4x4 m;
    matrix.appendMatrix(m.values);  // 2 x 112 + 16, once
    EXPECT_EQ(matrix.getCapacity(), 240U);
}

// A copy keeps bytes and capacity but rewinds to 16. Assignment keeps a larger buffer and grows a
// smaller one to fit, and self-assignment changes nothing.
TEST(BinaryDataRecords, copyAndAssignmentKeepBytesAndRewind) {
    BinaryData a(6);
    a.appendString("hello");
    std::string skip;
    ASSERT_TRUE(a.readString(skip, 10));
    const BinaryData copy(a);
    EXPECT_TRUE(copy.sameBytes(a));
    EXPECT_EQ(copy.getCapacity(), a.getCapacity());
    EXPECT_EQ(copy.getReadPos(), 16U);

    BinaryData big(1, 500, Bytes(500, 7).data());
    const uint64_t bigCapacity = big.getCapacity();
    big = a;
    EXPECT_EQ(big.getCapacity(), bigCapacity);  // keeps its larger buffer
    EXPECT_TRUE(big == a);
    BinaryData small(1);
    small = big;
    EXPECT_EQ(small.getCapacity(), bigCapacity);
    EXPECT_TRUE(small == a);
    const BinaryData& self = small;  // through a reference: compilers warn of a plain self-assignment
    small = self;
    EXPECT_TRUE(small == a);
}

// How a record is moved into its new owner; each returns the new owner.
struct MoveCase {
    const char* name;
    BinaryData (*move)(BinaryData& from);
};

const MoveCase kMoveCases[] = {
    {"construct", [](BinaryData& from) { return BinaryData(std::move(from)); }},
    {"assignToEmpty",
     [](BinaryData& from) {
         BinaryData to;
         to = std::move(from);
         return to;
     }},
    {"assignOverLarger",
     [](BinaryData& from) {
         BinaryData to(3, 500, Bytes(500, 9).data());
         to = std::move(from);
         return to;
     }},
};

class BinaryDataMove : public ::testing::TestWithParam<MoveCase> {};

// The new owner takes the same buffer pointer and rewinds to 16. The source becomes an empty
// type-0 record that can still be written and read.
TEST_P(BinaryDataMove, takesTheBufferAndLeavesAnEmptyUsableRecord) {
    BinaryData from(6, 200, Bytes(200, 5).data());
    uint8_t first = 0;
    ASSERT_TRUE(from.readNumber(&first, 1));
    const Bytes before = serialised(from);
    const uint8_t* block = from.buffer();
    const uint64_t capacity = from.getCapacity();

    const BinaryData to = GetParam().move(from);
    EXPECT_EQ(to.buffer(), block);  // no copy of the bytes
    EXPECT_EQ(to.getCapacity(), capacity);
    EXPECT_EQ(serialised(to), before);
    EXPECT_EQ(to.getReadPos(), 16U);  // rewound, like a copy

    EXPECT_EQ(from.getType(), 0U);
    EXPECT_EQ(from.size(), 0U);
    EXPECT_EQ(serialised(from), header(0, 0));
    EXPECT_EQ(from.bytesLeft(), 0U);
    from.appendString("again");
    std::string text;
    ASSERT_TRUE(from.readString(text, 10));
    EXPECT_EQ(text, "again");
    EXPECT_EQ(serialised(to), before);
}

INSTANTIATE_TEST_SUITE_P(BinaryData, BinaryDataMove, ::testing::ValuesIn(kMoveCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(BinaryDataRecords, moveAssigningToItselfKeepsTheRecord) {
    BinaryData a(6, 3, Bytes{1, 2, 3}.data());
    BinaryData& alias = a;
    a = std::move(alias);
    EXPECT_EQ(serialised(a), concat(header(6, 3), {1, 2, 3}));
}

// == compares type, size and payload. sameBytes is also false once the sizes differ.
TEST(BinaryDataRecords, equalityLooksAtTypeSizeAndPayload) {
    const Bytes payload = {1, 2, 3};
    const BinaryData a(1, 3, payload.data());
    EXPECT_TRUE(a == BinaryData(1, 3, payload.data()));
    EXPECT_FALSE(a == BinaryData(2, 3, payload.data()));
    EXPECT_FALSE(a == BinaryData(1, 2, payload.data()));
    const Bytes other = {1, 2, 4};
    EXPECT_FALSE(a == BinaryData(1, 3, other.data()));
    EXPECT_FALSE(a.sameBytes(BinaryData(1, 2, payload.data())));
}

// fullSizeFromHeader reads the length field: 16 + 3 = 19. setType rewrites the header only, and
// clear drops the payload but keeps the type.
TEST(BinaryDataRecords, headerHelpersAgreeWithTheBuffer) {
    BinaryData data(11, 3, Bytes{1, 2, 3}.data());
    const auto h = data.getHeader();
    EXPECT_EQ(Bytes(h.begin(), h.end()), header(11, 3));
    EXPECT_EQ(BinaryData::fullSizeFromHeader(h.data()), 19U);
    data.setType(12);
    EXPECT_EQ(serialised(data), concat(header(12, 3), {1, 2, 3}));
    data.clear();
    EXPECT_EQ(serialised(data), header(12, 0));
}

class BinaryDataFile : public ::testing::Test {
protected:
    [[nodiscard]] std::string path(const char* name = "pack.zla") const { return dir_.file(name); }

private:
    TempDir dir_;
};

// The 16-byte header is stored as is, so a compressed body of 1000 zeros makes the file shorter
// than 1016 bytes.
TEST_F(BinaryDataFile, compressibleRecordIsSavedCompressedAndLoadsBack) {
    const BinaryData zeros(21, 1000, Bytes(1000, 0).data());
    ASSERT_TRUE(zeros.save(path(), true));
    const Bytes file = readFileBytes(path());
    EXPECT_LT(file.size(), 1016U);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 16), header(21, 1000));
    BinaryData loaded;
    ASSERT_TRUE(loaded.load(path()));
    EXPECT_TRUE(loaded == zeros);
    EXPECT_TRUE(loaded.sameBytes(zeros));
}

// Seeded noise does not compress, so save writes the raw bytes whether or not compression is asked
// for.
TEST_F(BinaryDataFile, incompressibleOrUncompressedRecordIsSavedRaw) {
    std::mt19937 random(7);
    Bytes noise(4000);
    for (auto& b : noise) {
        b = static_cast<uint8_t>(random());
    }
    const BinaryData data(22, noise.size(), noise.data());
    for (const bool compress : {true, false}) {
        ASSERT_TRUE(data.save(path(), compress));
        EXPECT_EQ(readFileBytes(path()), serialised(data));
        const BinaryData loaded(path());
        EXPECT_TRUE(loaded == data);
    }
}

// A header-only file replaces the record's earlier payload and type completely.
TEST_F(BinaryDataFile, headerOnlyFileLoadsAsEmptyRecord) {
    ASSERT_TRUE(writeFileBytes(path(), header(5, 0)));
    BinaryData loaded(1, 3, Bytes{1, 2, 3}.data());
    ASSERT_TRUE(loaded.load(path()));
    EXPECT_EQ(loaded.getType(), 5U);
    EXPECT_EQ(loaded.size(), 0U);
    EXPECT_EQ(serialised(loaded), header(5, 0));
}

TEST_F(BinaryDataFile, saveReportsEmptyNameAndUnopenableFile) {
    const BinaryData data(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(data.save("", false));
    EXPECT_FALSE(data.save(path("missing/folder.zla"), false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "BinaryData error: Unable to save, file name is empty\n"
              "BinaryData error: file " +
                  path("missing/folder.zla") + " did not open\n");
}

// /dev/full opens but refuses every write, as a full disk does.
TEST_F(BinaryDataFile, saveReportsAWriteThatFails) {
    BinaryData data(1);
    data.append(uint32_t{7});
    // Both the raw and the compressed write path must report the failed write.
    for (const bool compress : {false, true}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(data.save("/dev/full", compress)) << compress;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "BinaryData error: file /dev/full was not written whole\n");
    }
}

struct BadFile {
    const char* name;
    Bytes bytes;
    std::string message;
};

// A run of one letter compresses well, giving a valid zlib stream to damage or mislabel.
Bytes compressedBody(size_t n) {
    return zlibCompress(Bytes(n, 'z'));
}

Bytes badChecksum() {
    Bytes body = compressedBody(500);
    body.back() ^= 0xFF;  // last byte of the Adler-32 trailer
    return body;
}

// Flips a middle byte and the trailer, so inflation fails somewhere inside the stream.
Bytes corruptStream() {
    Bytes body = compressedBody(500);
    body[body.size() / 2] ^= 0xFF;
    body[body.size() - 1] ^= 0xFF;
    return body;
}

// inflatesLonger reports 400 because inflation stops at the expected length. Sizes at or above 4
// GiB, the all-ones size and sizes far beyond the body are refused before any allocation.
const std::vector<BadFile> kBadFiles = {
    {"tenBytes", Bytes(10, 0), "BinaryData error: file not big enough 10\n"},
    {"bodyLongerThanHeader", packFileBytes(3, 5, Bytes(30, 1)),
     "BinaryData error: file body 30 bytes greater than uncompressed size 5\n"},
    {"headerOnlyWithLength", header(3, 100),
     "BinaryData error: uncompressed size 0 DNE expected: 100\n"},
    {"inflatesShorter", packFileBytes(3, 600, compressedBody(500)),
     "BinaryData error: uncompressed size 500 DNE expected: 600\n"},
    {"inflatesLonger", packFileBytes(3, 400, compressedBody(500)),
     "BinaryData error: uncompressed size 400 DNE expected: 400\n"},
    {"corruptStream", packFileBytes(3, 500, corruptStream()), ""},
    // Inflates to the full length, but zlib reports the stream as damaged.
    {"badChecksum", packFileBytes(3, 500, badChecksum()),
     "BinaryData error: uncompressed size 500 DNE expected: 500\n"},
    {"notAStreamAtAll", packFileBytes(3, 50, Bytes(20, 0x55)), ""},
    {"headerBeyondFourGiB", packFileBytes(3, 0x100000000ULL, Bytes(20, 0)),
     "BinaryData error: cannot process file of this size\n"},
    {"headerOverflowsGrowth", packFileBytes(3, ~0ULL, Bytes(20, 0)),
     "BinaryData error: cannot process file of this size\n"},
    {"headerFarBeyondBody", packFileBytes(3, 1ULL << 30, Bytes(20, 0)),
     "BinaryData error: cannot process file of this size\n"},
};

class MalformedFile : public BinaryDataFile, public ::testing::WithParamInterface<BadFile> {};

// After any failure the record keeps no payload: its header length is zero and nothing is left to
// read, although it held 4 bytes before.
TEST_P(MalformedFile, failsWithOneLineAndNoPayload) {
    const BadFile& c = GetParam();
    ASSERT_TRUE(writeFileBytes(path(), c.bytes));
    BinaryData loaded(1, 4, Bytes{9, 9, 9, 9}.data());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loaded.load(path()));
    const std::string err = testing::internal::GetCapturedStderr();
    if (!c.message.empty()) {
        EXPECT_EQ(err, c.message);
    } else {
        // rfind with position 0 checks that the message starts with this text; the sizes in it
        // depend on how far inflation got.
        EXPECT_EQ(err.rfind("BinaryData error: uncompressed size ", 0), 0U) << err;
        EXPECT_NE(err.find(" DNE expected: "), std::string::npos) << err;
    }
    EXPECT_EQ(loaded.size(), 0U);
    EXPECT_EQ(loaded.bytesLeft(), 0U);
    EXPECT_LE(loaded.fullSize(), loaded.getCapacity());
    EXPECT_EQ(BinaryData::fullSizeFromHeader(loaded.buffer()), 16U);
}

INSTANTIATE_TEST_SUITE_P(BinaryData, MalformedFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(BinaryDataFile, loadReportsMissingAndUnnamedFiles) {
    BinaryData loaded;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loaded.load(""));
    EXPECT_FALSE(loaded.load(path("absent.zla")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "BinaryData error: unable to load file, empty name\n"
              "BinaryData error: unable to open file: " +
                  path("absent.zla") + "\n");
}

// The file constructor prints an error for a missing file, which is captured and dropped here, and
// leaves an empty record of type 0.
TEST_F(BinaryDataFile, fileConstructorGivesTypeZeroWhenTheFileIsMissing) {
    testing::internal::CaptureStderr();
    const BinaryData loaded(path("absent.zla"));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded.getType(), 0U);
    EXPECT_EQ(loaded.size(), 0U);
}

}  // namespace
