/*
 * Checks the frame codec: the 16-bit payload checksum, the frame layout from writeFrame, the size
 * limits in buildFrame, fragment-size parsing and the XOR scramble. The checksum and the scramble
 * are held against byte-at-a-time versions written from their definitions. Those checks run over
 * lengths and fills chosen to hit every boundary, at both aligned and odd addresses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "net/frame.h"
#include "net/net_test_support.h"
#include "net/socket.h"

namespace {

struct ChecksumCase {
    const char* name;
    Bytes payload;
    uint16_t checksum;
};

class FrameChecksum : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(FrameChecksum, matchesKnownValues) {
    const ChecksumCase& c = GetParam();
    EXPECT_EQ(frameChecksum(c.payload.data(), c.payload.size()), c.checksum);
}

// Worked values: abc sums 0x61^0 + 0x62^1 + 0x63^2 = 0x125, and 0 - 0x125 in 16 bits is 0xFEDB;
// 256 bytes of 0xFF XOR 0..255 give 0..255, which sum to 0x7F80 and negate to 0x8080; 300 zeros
// sum 0..299 = 0xAF32, which negates to 0x50CE.
const ChecksumCase kChecksumCases[] = {
    {"abc", {0x61, 0x62, 0x63}, 0xFEDB},
    {"empty", {}, 0x0000},
    {"ff256", Bytes(256, 0xFF), 0x8080},
    // Positions above 255 XOR with their full value, not their low byte.
    {"zero300", Bytes(300, 0x00), 0x50CE},
};

INSTANTIATE_TEST_SUITE_P(Net, FrameChecksum, ::testing::ValuesIn(kChecksumCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The checksum and the scramble straight from their definitions, a byte at a
// time, against which the word-at-a-time versions are held.
uint16_t checksumByDefinition(const Bytes& p) {
    uint64_t sum = 0;
    for (uint64_t i = 0; i < p.size(); ++i) {
        sum += p[i] ^ (i % 65536);
    }
    // Subtracting from zero and keeping the low 16 bits gives the two's-complement negative, so
    // the sum plus the checksum is zero modulo 65536.
    return static_cast<uint16_t>(0 - sum);
}

Bytes scrambledByDefinition(Bytes b) {
    for (uint64_t i = 0; i < b.size(); ++i) {
        // Each byte XORs with (length + position) mod 256, so the same call undoes itself and the
        // key stream depends on the block length.
        b[i] ^= static_cast<uint8_t>((b.size() + i) % 256);
    }
    return b;
}

// Lengths around the eight-byte words, the 256-byte runs of positions and the
// lane flush of the checksum, up to the largest frame payload.
const uint64_t kAwkwardLengths[] = {1,    7,    8,    9,    255,  256,   257,  1023,
                                    1024, 1025, 1400, 1412, 4100, 65471, 65495};

TEST(FrameChecksum, agreesWithTheDefinitionForRandomPayloadsOfEveryShape) {
    // The fixed seed keeps failures repeatable; fill -1 means random bytes, otherwise every byte
    // is the fill value.
    std::mt19937 random(14);
    for (const uint64_t n : kAwkwardLengths) {
        for (const int fill : {-1, 0x00, 0xFF}) {
            Bytes payload(n);
            for (uint8_t& b : payload) {
                b = static_cast<uint8_t>(fill < 0 ? random() : fill);
            }
            ASSERT_EQ(frameChecksum(payload.data(), n), checksumByDefinition(payload))
                << n << " bytes of " << fill;
            // A payload that starts at an odd address reads its words unaligned.
            Bytes shifted(n + 1);
            std::copy(payload.begin(), payload.end(), shifted.begin() + 1);
            ASSERT_EQ(frameChecksum(shifted.data() + 1, n), checksumByDefinition(payload)) << n;
        }
    }
}

TEST(FrameWrite, threeBytesGiveTheFifteenByteFrame) {
    const Bytes payload = {0x61, 0x62, 0x63};
    uint8_t out[32];
    // Twelve framing bytes surround the 3-byte payload: six header bytes whose last two are the
    // frame length 15 low byte first, the 0x0201 argument low byte first, the bytes 00 and 01 from
    // the next two arguments, the payload, then its checksum 0xFEDB high byte first.
    const uint64_t n = writeFrame(payload.data(), 3, 0x0201, 0, 1, out, sizeof out);
    ASSERT_EQ(n, 15u);
    EXPECT_EQ(toHex(out, n),
              "1fa5f8000f00"
              "0102"
              "0001"
              "616263"
              "fedb");
}

TEST(FrameWrite, buildFrameRefusesSmallBuffersAndOversizeFrames) {
    const Bytes payload(100, 7);
    uint8_t small[50];
    testing::internal::CaptureStderr();
    // 100 payload bytes plus 12 framing bytes need 112, more than the 50 given, so buildFrame
    // returns 0 and logs all four sizes.
    EXPECT_EQ(Socket::buildFrame(payload.data(), 100, 1, 0, 1, small, sizeof small), 0u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(": socket error: out buf not big enough,  inDataSize 100 outDataSize 50 "
                       "metaSize 12 fullSendSize 112"),
              std::string::npos)
        << log;

    std::vector<uint8_t> big(MAX_DATAGRAM_SIZE + 100);
    std::vector<uint8_t> data(MAX_FRAME_PAYLOAD + 1, 1);
    testing::internal::CaptureStderr();
    // One byte over MAX_FRAME_PAYLOAD, 65496, is refused even though the buffer has room.
    EXPECT_EQ(Socket::buildFrame(data.data(), data.size(), 1, 0, 1, big.data(), big.size()), 0u);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find(": socket error: 65496 too large to send"),
        std::string::npos);

    // The largest payload gives a frame of exactly MAX_DATAGRAM_SIZE.
    EXPECT_EQ(Socket::buildFrame(data.data(), MAX_FRAME_PAYLOAD, 1, 0, 1, big.data(), big.size()),
              MAX_DATAGRAM_SIZE);
}

struct FragmentSizeCase {
    const char* name;
    const char* text;
    uint64_t size;
};

class FragmentSize : public ::testing::TestWithParam<FragmentSizeCase> {};

// Sizes outside 1..65495 fall back to the default instead of dividing by zero
// or producing frames no datagram can carry.
TEST_P(FragmentSize, acceptsOnlyUsableSizes) {
    EXPECT_EQ(fragmentSizeFromText(GetParam().text), GetParam().size);
}

// 65000 is the default; 65495, the largest frame payload, is the top of the accepted range.
const FragmentSizeCase kFragmentSizeCases[] = {
    {"defaultText", "65000", 65000},
    {"one", "1", 1},
    {"largest", "65495", 65495},
    {"tooLarge", "65496", 65000},
    {"zero", "0", 65000},
    {"notANumber", "abc", 65000},
    {"empty", "", 65000},
    {"negative", "-5", 65000},
    {"huge", "99999999999999999999", 65000},
};

INSTANTIATE_TEST_SUITE_P(Net, FragmentSize, ::testing::ValuesIn(kFragmentSizeCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(MaxMessageSize, followsTheFragmentSize) {
    EXPECT_EQ(maxMessageSizeFor(65000), 65471u);
    EXPECT_EQ(maxMessageSizeFor(13099), 65435u);
    EXPECT_EQ(maxMessageSizeFor(1000), 64703u);
    // Socket::maxMessageSize matches the value for the default fragment size of 65000.
    EXPECT_EQ(Socket::maxMessageSize(), 65471u);
}

TEST(Scramble, isItsOwnInverseAndUsesTheBlockLength) {
    Bytes block(300, 0);
    scrambleBytes(block.data(), block.size());
    EXPECT_EQ(block[0], 44);  // 300 mod 256
    // Position 211 gives (300 + 211) mod 256 = 255, and position 212 wraps to 0.
    EXPECT_EQ(block[211], 255);
    EXPECT_EQ(block[212], 0);
    scrambleBytes(block.data(), block.size());
    EXPECT_EQ(block, Bytes(300, 0));
    // A null pointer with zero length must return without touching memory.
    scrambleBytes(nullptr, 0);
}

TEST(Scramble, agreesWithTheDefinitionForBlocksOfEveryShape) {
    std::mt19937 random(41);
    for (const uint64_t n : kAwkwardLengths) {
        Bytes block(n + 1);
        for (uint8_t& b : block) {
            b = static_cast<uint8_t>(random());
        }
        // The expectation comes from an unshifted copy, while scrambling at offset 1 makes the
        // word-at-a-time code read unaligned.
        const Bytes expected = scrambledByDefinition(Bytes(block.begin() + 1, block.end()));
        scrambleBytes(block.data() + 1, n);
        ASSERT_EQ(Bytes(block.begin() + 1, block.end()), expected) << n;
    }
}

}  // namespace
