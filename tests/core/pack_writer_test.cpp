/*
 * Tests PackWriter: fields added in order (a number, a string, a nested record, a blob and raw
 * bytes) are written both raw and compressed, then read back in the same order with BinaryData's
 * readers. The blob comes back as a uint32 length followed by its bytes. packFileBytes is checked
 * to lay out a header exactly as it is given.
 */
#include "packkit/pack_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/binary_data.h"
#include "support/common/temp_dir.h"

namespace {

TEST(PackWriter, packsReadBackFieldByFieldRawOrCompressed) {
    TempDir dir;
    BinaryData entry(9);
    entry.appendString("shader.vert");
    PackWriter writer(4);
    writer.addNumber(uint32_t{2});
    writer.addString("name");
    writer.addRecord(entry);
    // Three thousand identical bytes make the compressed file clearly smaller than the record.
    writer.addBlob(std::vector<uint8_t>(3000, 'q'));
    writer.addBytes({1, 2, 3});
    for (const bool compress : {false, true}) {
        const std::string path = dir.file(compress ? "sub/packed.zla" : "raw.zla");
        ASSERT_TRUE(writer.write(path, compress));
        const std::vector<uint8_t> file = readFileBytes(path);
        // Only the compressed file is smaller than the record's full size.
        EXPECT_EQ(file.size() < writer.record().fullSize(), compress);
        BinaryData pack(path);
        ASSERT_EQ(pack.getType(), 4U);
        uint32_t count = 0;
        std::string name;
        BinaryData nested;
        uint32_t blobLength = 0;
        ASSERT_TRUE(pack.read(count));
        ASSERT_TRUE(pack.readString(name, 100));
        ASSERT_TRUE(pack.readData(nested));
        ASSERT_TRUE(pack.read(blobLength));
        std::vector<uint8_t> blob(blobLength);
        ASSERT_TRUE(pack.readBytes(blob.data(), blob.size()));
        uint8_t tail[3];
        ASSERT_TRUE(pack.readBytes(tail, 3));
        EXPECT_EQ(count, 2U);
        EXPECT_EQ(name, "name");
        EXPECT_TRUE(nested == entry);
        EXPECT_EQ(blob, std::vector<uint8_t>(3000, 'q'));
        EXPECT_EQ(tail[2], 3);
        // Every field was consumed, with nothing left over.
        EXPECT_EQ(pack.bytesLeft(), 0U);
    }
}

TEST(PackWriter, brokenFileBytesCarryTheHeaderAsGiven) {
    const std::vector<uint8_t> bytes = packFileBytes(0x0102030405060708ULL, 5, {0xAA});
    // Both header values are written as 8 big-endian bytes, then the body; the length 5 is kept
    // even though the body holds one byte.
    const std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 5, 0xAA};
    EXPECT_EQ(bytes, expected);
}

}  // namespace
