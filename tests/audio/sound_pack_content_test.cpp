/*
 * Checks the shipped sound pack record by record against the sound table. Each record is a float
 * rate, a channel count and a byte count, followed by that many bytes of 16-bit samples. Music
 * rows must be stereo and effects mono, each short enough and loud enough, the silence row fully
 * silent. No two blocks may match and no byte may follow the last record.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "audio/sound_table.h"
#include "core/binary_data.h"
#include "core/byte_array.h"

namespace {

// The generated "pack8.zla": one record per row, music rows as stereo loops,
// every sound its own.
TEST(GeneratedSoundPack, holdsOneDistinctAudibleRecordPerRowAndNothingAfter) {
    BinaryData pack;
    ASSERT_TRUE(pack.load(std::string(EQ_CONTENT_DIR) + "pack8.zla"));
    std::set<std::vector<uint8_t>> digests;
    for (int index = 0; index < kSoundCount; ++index) {
        float rate = 0.0f;
        uint8_t channels = 0;
        uint64_t count = 0;
        ASSERT_TRUE(pack.read(rate) && pack.read(channels) && pack.read(count)) << index;
        ASSERT_GT(count, 0u);
        ASSERT_LE(count, pack.bytesLeft());
        std::vector<uint8_t> block(count);
        ASSERT_TRUE(pack.readNumber(block.data(), count));
        const bool music = soundTable[static_cast<size_t>(index)].isMusic;
        EXPECT_EQ(channels, music ? 2 : 1) << index;
        EXPECT_GE(rate, 8000.0f);
        // count / 2 / channels is integer division before the float divide: 8000 bytes of mono at
        // 8000 Hz is 4000 samples, or 0.5 s, the most an effect may last.
        EXPECT_LE(count / 2 / channels / rate, music ? 4.0f : 0.5f) << "short sounds, " << index;
        int peak = 0;
        for (size_t i = 0; i + 1 < block.size(); i += 2) {
            // Samples are little-endian pairs; bytes 0x00 0x80 give -32768, and the widening cast
            // before std::abs keeps its magnitude 32768 in range.
            const auto s = static_cast<int16_t>(block[i] | (block[i + 1] << 8));
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        if (index == kSilenceSound) {
            EXPECT_EQ(peak, 0);
        } else {
            EXPECT_GT(peak, 4000) << index;
        }
        // One digest per block goes into a set, so a set size equal to kSoundCount means no two
        // records share their bytes.
        const ByteArray digest = sha256Bytes(block.data(), block.size());
        digests.insert(std::vector<uint8_t>(digest.data, digest.data + digest.size));
    }
    EXPECT_EQ(pack.bytesLeft(), 0u);
    EXPECT_EQ(digests.size(), static_cast<size_t>(kSoundCount));
}

}  // namespace
