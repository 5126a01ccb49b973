/*
 * Checks the digest helpers four ways: against a known SHA-256 value, on the row flip and alpha
 * drop of a 2 x 2 picture, on the write-and-read round trip of a line, and on a table of malformed
 * lines that parseDigestLine must each refuse.
 */
#include "support/pictures/picture_digest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The SHA-256 of the three bytes "abc", used as the digest of a one-pixel picture.
const std::string kAbcSha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(PictureDigest, isTheSha256OfTheRgbBytesWithTheSize) {
    // One pixel whose red, green and blue are the bytes of "abc".
    const PictureDigest digest = digestOfRgb(1, 1, {'a', 'b', 'c'});
    EXPECT_EQ(digest, (PictureDigest{1, 1, kAbcSha256}));
    EXPECT_EQ(digestLine(digest), "1x1 " + kAbcSha256);
}

TEST(PictureDigest, readsRowsTopFirstAndLeavesAlphaOut) {
    // 2 x 2 RGBA, the bottom row first: pixel (x, y) is 10 * y + x + 1.
    const std::vector<uint8_t> rgba = {31, 32, 33, 255, 41, 42, 43, 0,
                                       11, 12, 13, 7,   21, 22, 23, 9};
    // The source's second row (bytes 8 to 15) comes out first, and the alpha bytes 255, 0, 7 and 9
    // are gone.
    EXPECT_EQ(topDownRgb(2, 2, rgba), (std::vector<uint8_t>{11, 12, 13, 21, 22, 23,  //
                                                            31, 32, 33, 41, 42, 43}));
    // One byte short of, or one byte over, the 16 that a 2 x 2 RGBA picture needs gives nothing.
    EXPECT_TRUE(topDownRgb(2, 2, std::vector<uint8_t>(15)).empty());
    EXPECT_TRUE(topDownRgb(2, 2, std::vector<uint8_t>(17)).empty());
}

TEST(PictureDigest, aLineReadsBackAsTheDigestItStates) {
    const PictureDigest digest{800, 450, kAbcSha256};
    EXPECT_EQ(parseDigestLine(digestLine(digest)), digest);
    // A single trailing line end reads the same; the table below refuses two.
    EXPECT_EQ(parseDigestLine(digestLine(digest) + "\n"), digest);
}

struct BadLine {
    const char* name;
    std::string line;
};

const BadLine kBadLines[] = {
    {"empty", ""},
    {"sizeOnly", "800x450"},
    {"noDigest", "800x450 "},
    {"shortDigest", "800x450 " + kAbcSha256.substr(1)},
    {"longDigest", "800x450 " + kAbcSha256 + "0"},
    {"upperCaseDigest", "800x450 BA" + kAbcSha256.substr(2)},
    {"notHex", "800x450 g" + kAbcSha256.substr(1)},
    {"zeroWidth", "0x450 " + kAbcSha256},
    {"leadingZero", "0800x450 " + kAbcSha256},
    {"noHeight", "800x " + kAbcSha256},
    {"otherSeparator", "800*450 " + kAbcSha256},
    {"twoSpaces", "800x450  " + kAbcSha256},
    {"widthTooBig", "4294967296x450 " + kAbcSha256},
    {"trailingText", "800x450 " + kAbcSha256 + " world"},
    {"twoLines", "800x450 " + kAbcSha256 + "\n\n"},
};

class PictureDigestLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(PictureDigestLine, statesNoDigestUnlessWellFormed) {
    EXPECT_FALSE(parseDigestLine(GetParam().line).has_value()) << GetParam().line;
}

// Each case's name field becomes the test name suffix, so a failure names the malformed line.
INSTANTIATE_TEST_SUITE_P(Lines, PictureDigestLine, ::testing::ValuesIn(kBadLines),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
