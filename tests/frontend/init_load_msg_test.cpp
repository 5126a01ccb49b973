/*
 * Checks how InitLoadMsg packs into a BinaryData record and reads back from one: the exact byte
 * layout, a full round trip, the shorter form without the trailing eight-byte id, how the loaded
 * byte is read, and which records unpack refuses. Most tests pack a valid report and then edit its
 * payload bytes with the two helpers below, so each case differs from a good record in one place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/binary_data.h"
#include "net/msg/init_load_msg.h"

namespace {

// Wraps payload bytes as a record, by default of the report's own type, so an edited payload can
// be handed back to unpack.
BinaryData recordOf(const std::vector<uint8_t>& payload, uint32_t type = TYPE_INIT_LOAD) {
    return BinaryData(type, payload.size(), payload.data());
}

// Copies a record's payload into a vector so a test can compare it with an expected layout or
// change single bytes.
std::vector<uint8_t> payloadOf(const BinaryData& record) {
    return {record.payload(), record.payload() + record.size()};
}

}  // namespace

TEST(InitLoadMsg, packsVersionsTextLoadedByteAndSteamIdInWireOrder) {
    const InitLoadMsg report(true, 2, 6, 7, "GAME OVER", 0x0102030405060708ull);
    const BinaryData record = report.pack();
    EXPECT_EQ(record.getType(), 205u);
    // Layout, traced: three 8-byte versions, most significant byte first (2, 6, 7), then a 4-byte
    // text length of 9 for "GAME OVER", the text, a loaded byte of 1 for true, and the id
    // 0x0102030405060708, which comes out as the bytes 1 to 8 in that order.
    std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0,
                                     0, 6, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 9};
    const std::string text = "GAME OVER";
    expected.insert(expected.end(), text.begin(), text.end());
    expected.push_back(1);
    for (uint8_t b = 1; b <= 8; ++b) {
        expected.push_back(b);
    }
    EXPECT_EQ(payloadOf(record), expected);
}

TEST(InitLoadMsg, roundTripsEveryField) {
    const InitLoadMsg sent(false, 2, 6, 7, "Only 1 client can be run at a time",
                           76561197960265728ull);
    BinaryData record = sent.pack();
    InitLoadMsg got;
    ASSERT_TRUE(got.unpack(record));
    EXPECT_EQ(got.versionMajor, 2u);
    EXPECT_EQ(got.versionMinor, 6u);
    EXPECT_EQ(got.versionPatch, 7u);
    EXPECT_EQ(got.text, sent.text);
    EXPECT_FALSE(got.loaded);
    EXPECT_EQ(got.steamId, sent.steamId);
    EXPECT_EQ(got.id, 0u);
}

TEST(InitLoadMsg, readsWithoutSteamIdAsTheMissingMarker) {
    const BinaryData full = InitLoadMsg(true, 2, 6, 7, "x", 5).pack();
    std::vector<uint8_t> payload = payloadOf(full);
    // Cutting the last eight bytes removes exactly the trailing id and leaves the loaded byte as
    // the final byte.
    payload.resize(payload.size() - 8);
    BinaryData shortened = recordOf(payload);
    InitLoadMsg got;
    ASSERT_TRUE(got.unpack(shortened));
    // A missing id is read as this fixed marker value, not as zero, and the fields before it still
    // read normally.
    EXPECT_EQ(got.steamId, 0x1D01D01D01D01Dull);
    EXPECT_TRUE(got.loaded);
}

TEST(InitLoadMsg, takesOnlyBitZeroOfTheLoadedByte) {
    const BinaryData full = InitLoadMsg(false, 2, 6, 7, "", 0).pack();
    std::vector<uint8_t> payload = payloadOf(full);
    // With empty text, the id is last and the loaded byte sits just before it: eight id bytes plus
    // itself makes nine from the end.
    const size_t loadedAt = payload.size() - 9;
    // Byte 2 has bit zero clear and reads false, while 3 and 1 have it set and read true, so the
    // higher bits are ignored.
    for (const auto& [byte, loaded] : {std::pair<uint8_t, bool>{2, false}, {3, true}, {1, true}}) {
        payload[loadedAt] = byte;
        BinaryData record = recordOf(payload);
        InitLoadMsg got;
        ASSERT_TRUE(got.unpack(record));
        EXPECT_EQ(got.loaded, loaded) << int{byte};
    }
}

TEST(InitLoadMsg, refusesAnotherTypeATruncatedTextAndAnOverlongText) {
    InitLoadMsg got;
    BinaryData wrongType = InitLoadMsg(false, 2, 6, 7, "a", 0).pack();
    wrongType.setType(TYPE_MULTI_CLIENT);
    EXPECT_FALSE(got.unpack(wrongType));
    // The test also fixes where reading stops on a refused type: the read position is left at 16.
    EXPECT_EQ(wrongType.getReadPos(), 16u);

    std::vector<uint8_t> payload = payloadOf(InitLoadMsg(false, 2, 6, 7, "abc", 0).pack());
    // Cuts the payload to the 24 bytes of versions, the 4-byte length that still says 3, and only
    // 2 of the 3 text bytes, so the text would run past the end.
    payload.resize(24 + 4 + 2);
    BinaryData truncated = recordOf(payload);
    EXPECT_FALSE(got.unpack(truncated));

    // A 100-byte text is the longest that unpack accepts; at 101 bytes the record is refused.
    BinaryData hundred = InitLoadMsg(false, 2, 6, 7, std::string(100, 'h'), 0).pack();
    EXPECT_TRUE(got.unpack(hundred));
    BinaryData overlong = InitLoadMsg(false, 2, 6, 7, std::string(101, 'h'), 0).pack();
    EXPECT_FALSE(got.unpack(overlong));
}
