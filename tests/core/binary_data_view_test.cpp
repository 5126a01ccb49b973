/*
 * Checks how BinaryData reads nested records as views that point into the outer record's bytes,
 * and how those views behave when changed, copied, moved or read in place. readView takes a view
 * from the outer record's read position; any later change makes the view take its own copy, and
 * the outer bytes stay as they were. Other tests hand a record a heap block to take over, and save
 * and load records through files, including a BackgroundSave that writes while the same record is
 * being read. Every expectation assumes a 16-byte header followed by the payload.
 */
#include "core/binary_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "packkit/pack_writer.h"
#include "support/common/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies fullSize bytes from the start of the buffer, header included, so records compare by their
// whole serialised form.
Bytes serialised(const BinaryData& data) {
    return Bytes(data.buffer(), data.buffer() + data.fullSize());
}

BinaryData textRecord(uint32_t type, const std::string& text) {
    BinaryData r(type);
    r.appendString(text);
    return r;
}

// A record holding two nested records and a number behind them.
BinaryData outerRecord() {
    BinaryData outer(1);
    outer.appendData(textRecord(21, "first"));
    outer.appendData(textRecord(22, "second one"));
    // The number sits after both nested records, so reading it last checks that two view reads
    // moved the outer read position past both.
    outer.append(uint16_t{77});
    return outer;
}

TEST(BinaryDataView, readsANestedRecordWhereItLies) {
    BinaryData outer = outerRecord();
    BinaryData first;
    BinaryData second;
    ASSERT_TRUE(outer.readView(first));
    ASSERT_TRUE(outer.readView(second));
    EXPECT_TRUE(first.isView());
    // The first nested record starts right after outer's 16-byte header and the second right where
    // the first ends, so both views point into outer's own buffer.
    EXPECT_EQ(first.buffer(), outer.buffer() + 16);
    EXPECT_EQ(second.buffer(), first.buffer() + first.fullSize());
    EXPECT_EQ(serialised(first), serialised(textRecord(21, "first")));
    EXPECT_EQ(second.getType(), 22u);
    std::string text;
    ASSERT_TRUE(second.readString(text, 100));
    EXPECT_EQ(text, "second one");
    uint16_t number = 0;
    ASSERT_TRUE(outer.read(number));
    EXPECT_EQ(number, 77u);
}

// A nested read that fails consumes and reports exactly as readData does.
TEST(BinaryDataView, aFailedViewReadIsAFailedNestedRead) {
    const Bytes whole = serialised(outerRecord());
    // keep runs from 0 to 24 payload bytes, each short of the first nested record's 16-byte header
    // plus its 9 payload bytes (the text starts at payload index 4, as the "writeThePayload" case
    // shows, and "first" adds 5), so every read must fail.
    for (uint64_t keep = 0; keep < 16 + 9; ++keep) {
        // Both records get the same cut bytes, so any difference in read position or type after
        // the failure comes from readView alone.
        BinaryData forData(1, keep, whole.data() + 16);
        BinaryData forView(1, keep, whole.data() + 16);
        BinaryData data;
        BinaryData view;
        ASSERT_FALSE(forData.readData(data)) << keep;
        ASSERT_FALSE(forView.readView(view)) << keep;
        EXPECT_EQ(forView.getReadPos(), forData.getReadPos()) << keep;
        EXPECT_EQ(view.getType(), data.getType()) << keep;
        // Whatever the cut length, a failed view ends with an empty payload.
        EXPECT_EQ(view.size(), 0u) << keep;
    }
}

// One parameter case: a name for the generated test, a change made to a fresh view, and the
// serialised bytes the view must hold afterwards.
struct ViewChange {
    const char* name;
    std::function<void(BinaryData&)> change;
    Bytes expected;
};

// Declared ahead of kViewChanges because that array's initialiser reads it, and objects in one
// file are initialised in declaration order.
const std::string kFirst = "first";

// Every change of a view gives it bytes of its own; the viewed record keeps
// its bytes.
class ChangedView : public ::testing::TestWithParam<ViewChange> {};

TEST_P(ChangedView, takesACopyAndLeavesTheViewedRecordAlone) {
    BinaryData outer = outerRecord();
    const Bytes before = serialised(outer);
    BinaryData view;
    ASSERT_TRUE(outer.readView(view));
    // Each change runs on a view of the first nested record (type 21, text "first"), so every
    // expected value is built from that record.
    GetParam().change(view);
    EXPECT_FALSE(view.isView());
    EXPECT_EQ(serialised(outer), before);
    EXPECT_EQ(serialised(view), GetParam().expected);
}

// Takes the record by value and appends one byte, giving the expected form of a view after a
// one-byte append.
BinaryData withTail(BinaryData r, uint8_t byte) {
    r.appendByte(byte);
    return r;
}

// Even changes that leave the bytes as they were, such as appending nothing from a null pointer,
// must end the view; "clear" keeps type 21 with an empty payload.
const ViewChange kViewChanges[] = {
    {"appendByte", [](BinaryData& v) { v.appendByte(9); },
     serialised(withTail(textRecord(21, kFirst), 9))},
    {"appendNumber", [](BinaryData& v) { v.append(uint8_t{9}); },
     serialised(withTail(textRecord(21, kFirst), 9))},
    {"appendNothing", [](BinaryData& v) { v.appendBytes(nullptr, 0); },
     serialised(textRecord(21, kFirst))},
    {"setType", [](BinaryData& v) { v.setType(30); }, serialised(textRecord(30, kFirst))},
    {"clear", [](BinaryData& v) { v.clear(); }, serialised(BinaryData(21))},
    {"writeThePayload", [](BinaryData& v) { v.payload()[4] = 'F'; },
     serialised(textRecord(21, "First"))},
    {"assignARecord", [](BinaryData& v) { v = textRecord(5, "x"); },
     serialised(textRecord(5, "x"))},
    {"copyARecord",
     [](BinaryData& v) {
         const BinaryData other = textRecord(5, "x");
         v = other;
     },
     serialised(textRecord(5, "x"))},
    // A nested read cut after its type still writes the type into the header.
    {"failedNestedRead",
     [](BinaryData& v) {
         // The cut record holds only an 8-byte type, so readData gets the type and then runs out;
         // v keeps its "first" payload but ends with type 33.
         const uint64_t type = 33;
         BinaryData cut(1);
         cut.append(type);
         EXPECT_FALSE(cut.readData(v));
     },
     serialised(textRecord(33, kFirst))},
};

INSTANTIATE_TEST_SUITE_P(BinaryData, ChangedView, ::testing::ValuesIn(kViewChanges),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(BinaryDataView, copiesOwnTheirBytesAndMovesKeepTheView) {
    BinaryData outer = outerRecord();
    BinaryData view;
    ASSERT_TRUE(outer.readView(view));
    // A copy of a view owns a separate buffer of at least 48 bytes, the smallest capacity, while
    // holding the same bytes.
    const BinaryData copy(view);
    EXPECT_FALSE(copy.isView());
    EXPECT_NE(copy.buffer(), view.buffer());
    EXPECT_TRUE(copy.sameBytes(view));
    EXPECT_GE(copy.getCapacity(), 48u);

    // Moving, unlike copying, keeps the pointer into outer, and the source ends as an empty type-0
    // record.
    BinaryData moved(std::move(view));
    EXPECT_TRUE(moved.isView());
    EXPECT_EQ(moved.buffer(), outer.buffer() + 16);
    EXPECT_EQ(view.getType(), 0u);
    EXPECT_EQ(view.size(), 0u);

    // A record moved over a view leaves the view's old holder empty and
    // usable, without writing into the viewed bytes.
    const Bytes before = serialised(outer);
    BinaryData owner = textRecord(8, "owned");
    moved = std::move(owner);
    EXPECT_EQ(serialised(outer), before);
    EXPECT_EQ(serialised(moved), serialised(textRecord(8, "owned")));
    // owner is checked twice after the move: first as a bare type-0 header, then as a type-0
    // record holding the appended text, with outer unchanged at each step.
    EXPECT_EQ(serialised(owner), serialised(BinaryData(0)));
    owner.appendString("again");
    EXPECT_EQ(serialised(owner), serialised(textRecord(0, "again")));
    EXPECT_EQ(serialised(outer), before);
}

TEST(BinaryDataView, readsBytesInPlace) {
    // Five payload bytes behind the 16-byte header; the read position counts from the buffer
    // start, so reading 2 bytes moves it to 18.
    BinaryData r(3, 5, Bytes{1, 2, 3, 4, 5}.data());
    const uint8_t* two = r.readInPlace(2);
    EXPECT_EQ(two, r.payload());
    EXPECT_EQ(r.getReadPos(), 18u);
    // Asking for 4 bytes when 3 remain returns null and leaves the read position alone, so the
    // next read of exactly 3 still succeeds at payload offset 2.
    EXPECT_EQ(r.readInPlace(4), nullptr);
    EXPECT_EQ(r.getReadPos(), 18u);
    EXPECT_EQ(r.readInPlace(3), r.payload() + 2);
    EXPECT_EQ(r.bytesLeft(), 0u);
}

// bytes is what is copied in and reported as used, blockSize how much is allocated, adopted
// whether the record must come through intact, and capacity the buffer size expected afterwards.
struct BlockCase {
    const char* name;
    Bytes bytes;
    uint64_t blockSize;
    bool adopted;
    uint64_t capacity;
};

// Builds a record whose header declares exactly the payload's size.
Bytes recordBytes(uint32_t type, const Bytes& payload) {
    return packFileBytes(type, payload.size(), payload);
}

class BlockAdoption : public ::testing::TestWithParam<BlockCase> {};

// A block is taken over without a copy when it holds one whole record; a
// record too small for the smallest buffer is copied into one.
TEST_P(BlockAdoption, takesTheBlockOnlyForAWholeRecord) {
    const BlockCase& c = GetParam();
    std::unique_ptr<uint8_t[]> block(new uint8_t[c.blockSize]);
    // Copies no more than the block holds, so "longerThanTheBlock" gets only 40 bytes while still
    // reporting all 56 as used.
    std::memcpy(block.get(), c.bytes.data(), std::min<uint64_t>(c.bytes.size(), c.blockSize));
    // Taken before the block is moved into the record, to tell afterwards whether the record kept
    // that very block.
    const uint8_t* at = block.get();
    const BinaryData r(std::move(block), c.blockSize, c.bytes.size());
    EXPECT_EQ(r.getCapacity(), c.capacity);
    if (c.adopted) {
        EXPECT_EQ(serialised(r), c.bytes);
        // The block is kept in place exactly when the expected capacity equals the block size; for
        // "tooSmallForABuffer" the 16 + 3 = 19 bytes go into a 48-byte buffer instead.
        EXPECT_EQ(r.buffer() == at, c.capacity == c.blockSize);
    } else {
        // A rejected block leaves a record of the malformed type with an empty payload, and by the
        // table a capacity of 64.
        EXPECT_EQ(r.getType(), kMalformedRecordType);
        EXPECT_EQ(r.size(), 0u);
    }
}

// "headerSaysMore" declares 50 payload bytes but holds 40; "shorterThanAHeader" has 15 bytes, one
// short of a header.
INSTANTIATE_TEST_SUITE_P(
    BinaryData, BlockAdoption,
    ::testing::Values(
        BlockCase{"exactBlock", recordBytes(9, Bytes(40, 1)), 56, true, 56},
        BlockCase{"roomBehind", recordBytes(9, Bytes(40, 1)), 88, true, 88},
        BlockCase{"tooSmallForABuffer", recordBytes(9, {1, 2, 3}), 19, true, 48},
        BlockCase{"headerSaysMore", packFileBytes(9, 50, Bytes(40, 1)), 56, false, 64},
        BlockCase{"shorterThanAHeader", Bytes(15, 0), 15, false, 64},
        BlockCase{"longerThanTheBlock", recordBytes(9, Bytes(40, 1)), 40, false, 64}),
    [](const auto& i) { return std::string(i.param.name); });

// A load holds the record in a buffer of exactly its size, compressed or not.
TEST(BinaryDataFileBuffer, loadsIntoABufferOfTheRecordsSize) {
    const TempDir dir;
    const std::string path = dir.file("pack.zla");
    // The same record is saved compressed and uncompressed; both loads must end with a capacity of
    // 16 + 5000 = 5016, header plus payload.
    const BinaryData zeros(4, 5000, Bytes(5000, 0).data());
    for (const bool compress : {true, false}) {
        ASSERT_TRUE(zeros.save(path, compress));
        BinaryData loaded;
        ASSERT_TRUE(loaded.load(path));
        EXPECT_TRUE(loaded.sameBytes(zeros));
        EXPECT_EQ(loaded.getCapacity(), 16u + 5000) << compress;
    }
}

TEST(BinaryDataFileBuffer, savesInTheBackgroundWhileTheRecordIsRead) {
    const TempDir dir;
    const auto path = [&dir](const char* name = "pack.zla") { return dir.file(name); };
    const BinaryData outer = outerRecord();
    // The save is started on reader, and reader's read position then moves while the save runs;
    // outer stays the reference for the file's contents.
    BinaryData reader(outer);
    {
        BackgroundSave save(reader, path(), false);
        BinaryData nested;
        ASSERT_TRUE(reader.readView(nested));
        EXPECT_EQ(nested.getType(), 21u);
        // A second wait gives the same result as the first.
        EXPECT_TRUE(save.wait());
        EXPECT_TRUE(save.wait());
    }
    EXPECT_EQ(readFileBytes(path()), serialised(outer));

    // The destructor waits for a save nobody asked about.
    { BackgroundSave unasked(outer, path("second.zla"), true); }
    BinaryData back;
    ASSERT_TRUE(back.load(path("second.zla")));
    EXPECT_TRUE(back == outer);

    // The failing save's error text goes to stderr, captured here to compare it exactly.
    testing::internal::CaptureStderr();
    BackgroundSave failing(outer, path("missing/folder.zla"), false);
    EXPECT_FALSE(failing.wait());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "BinaryData error: file " + path("missing/folder.zla") + " did not open\n");
}

}  // namespace
