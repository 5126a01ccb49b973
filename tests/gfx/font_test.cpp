/*
 * Checks how fonts measure text and how the three-font pack is read. The measuring cases run
 * against one hand-built font with known widths, so each expectation is just the summed widths of
 * the glyphs that should count. The pack tests write a pack2.zla built by appendFont into a
 * per-test content folder and call loadFontPack. They then either inspect the loaded fonts or, in
 * death tests, expect the process to end with a set code and stderr line. Loaded fonts stay in the
 * process-wide fontTable, so each test that loads successfully clears it with dropFonts.
 */
#include "gfx/font.h"

#include "core/binary_data.h"
#include "gfx/image_pack.h"
#include "gfx/pack_test_folders.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Exit codes 556 and 557 as a POSIX parent sees them (the low eight bits).
constexpr int kMissingFontPackExit = 556 & 0xFF;
// 556 & 0xFF = 44 and 557 & 0xFF = 45, so the two failures stay distinguishable.
constexpr int kBadFontPackExit = 557 & 0xFF;

// A colour code is five bytes: the marker byte 1 followed by red, green, blue and alpha.
std::string colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return std::string{char(1), char(r), char(g), char(b), char(a)};
}

// A font whose widths are easy to add up: cell width 10, and a few letters
// with widths of their own.
Font& measuringFont() {
    // Built once on first use, with cellWidth 0 marking the unfilled static; every glyph not
    // listed has width 1.
    static Font font;
    if (font.cellWidth == 0) {
        font.cellWidth = 10;
        font.widths.fill(1);
        const std::pair<char, uint8_t> widths[] = {{'a', 5}, {'b', 6}, {'c', 7}, {'d', 8},
                                                   {' ', 3}, {'-', 4}, {'w', 9}, {'e', 5},
                                                   {'l', 2}, {'k', 6}, {'n', 6}, {'o', 6}};
        for (const auto& [c, w] : widths) {
            font.widths[static_cast<uint8_t>(c)] = w;
        }
    }
    return font;
}

// Sums through the same glyphWidth the font uses, so a case fails only on which glyphs are
// counted, not on how a width is scaled.
float widthOf(const std::string& glyphs) {
    float sum = 0.0f;
    for (const char c : glyphs) {
        sum += measuringFont().glyphWidth(static_cast<uint8_t>(c));
    }
    return sum;
}

enum class Op { LineWidth, WordWidth, LineLength, WordLength };

struct MeasureCase {
    const char* name;
    Op op;
    std::string text;
    uint64_t pos;
    std::string counted;  // the glyphs whose widths make up the expected width
    uint64_t length;      // expected length for the length operations
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const MeasureCase& c, std::ostream* os) {
    *os << c.name;
}

// A word ends just after a hyphen, and a hyphen or space met at pos is a word of its own. At a
// line break trailing spaces are dropped, but at the end of the text they count. Colour codes add
// no width and do not end a word for wordWidth, yet wordLength stops at one and lineLength counts
// its five bytes. A code cut short still counts five, so "a\x01\x05" gives 1 + 5 = 6. Reading at
// or past the end gives 0.
const MeasureCase kMeasureCases[] = {
    {"LineStopsBeforeTrailingSpaceOfBreak", Op::LineWidth, "ab  \ncd", 0, "ab", 0},
    {"LineFromSecondLine", Op::LineWidth, "ab  \ncd", 5, "cd", 0},
    {"LineAtEndKeepsTrailingSpace", Op::LineWidth, "ab  ", 0, "ab  ", 0},
    {"LineSkipsColourCode", Op::LineWidth, colour(255, 0, 0, 255) + "ab", 0, "ab", 0},
    {"LineColourCodeBytesAreNotTrimmed", Op::LineWidth, "ab" + colour(32, 32, 32, 32) + "\n", 0,
     "ab", 0},
    {"LineBeyondEnd", Op::LineWidth, "ab", 2, "", 0},
    {"WordEndsAfterHyphen", Op::WordWidth, "well-known", 0, "well-", 0},
    {"WordAtHyphen", Op::WordWidth, "well-known", 4, "-", 0},
    {"WordAtSpace", Op::WordWidth, "a b", 1, " ", 0},
    {"WordRunsThroughColourCode", Op::WordWidth, "ab" + colour(1, 2, 3, 4) + "cd e", 0, "abcd", 0},
    {"WordLengthEndsAfterHyphen", Op::WordLength, "well-known", 0, "", 5},
    {"WordLengthAtHyphen", Op::WordLength, "well-known", 4, "", 1},
    {"WordLengthAtSpace", Op::WordLength, "a b", 1, "", 1},
    {"WordLengthAtColourCode", Op::WordLength, colour(1, 2, 3, 4) + "ab", 0, "", 0},
    {"WordLengthStopsAtColourCode", Op::WordLength, "ab" + colour(1, 2, 3, 4) + "cd", 0, "", 2},
    {"LineLengthIncludesBreak", Op::LineLength, "ab\ncd", 0, "", 3},
    {"LineLengthOfLastLine", Op::LineLength, "ab\ncd", 3, "", 2},
    {"LineLengthCountsColourCode", Op::LineLength, colour(1, 2, 3, 4) + "ab", 0, "", 7},
    {"LineLengthCountsCutColourCode", Op::LineLength, std::string("a\x01\x05", 3), 0, "", 6},
    {"LineLengthBeyondEnd", Op::LineLength, "ab", 5, "", 0},
};

class FontMeasure : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(FontMeasure, measuresInCellWidths) {
    const MeasureCase& c = GetParam();
    const Font& font = measuringFont();
    // The width operations compare against widthOf(counted); the length operations ignore counted
    // and compare byte counts.
    switch (c.op) {
        case Op::LineWidth:
            EXPECT_NEAR(widthOf(c.counted), font.lineWidth(c.text, c.pos), 1e-6);
            break;
        case Op::WordWidth:
            EXPECT_NEAR(widthOf(c.counted), font.wordWidth(c.text, c.pos), 1e-6);
            break;
        case Op::LineLength:
            EXPECT_EQ(c.length, font.lineLength(c.text, c.pos));
            break;
        case Op::WordLength:
            EXPECT_EQ(c.length, font.wordLength(c.text, c.pos));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Gfx, FontMeasure, ::testing::ValuesIn(kMeasureCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FontTable, unknownAndUnloadedFontsAreNull) {
    // fontTable is process-wide, so slot 0 is emptied for the uninitialized case and restored
    // afterwards.
    Font* const saved = fontTable[0].font;
    fontTable[0].font = nullptr;
    // -1 and 3 fall outside the three slots and are reported as unknown; index 0 is in range but
    // empty, which gets its own message.
    const std::pair<int, const char*> cases[] = {
        {-1, "error unknown font -1\n"},
        {3, "error unknown font 3\n"},
        {0, "error getting font before initialization 0\n"}};
    for (const auto& [index, line] : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(nullptr, getFont(index));
        EXPECT_EQ(line, testing::internal::GetCapturedStderr());
    }
    fontTable[0].font = saved;
}

// The defaults describe a valid font: a 4x2 image of 2x2 cells in 2 columns and 1 row at 8 bits,
// so 4 * 2 = 8 pixel bytes.
struct FontSpec {
    uint32_t imageWidth = 4;
    uint32_t imageHeight = 2;
    uint32_t cellWidth = 2;
    uint32_t cellHeight = 2;
    uint8_t bits = 8;
    uint32_t columns = 2;
    uint32_t rows = 1;
    uint64_t pixelBytes = 8;  // bytes of pixels actually written
};

// Writes the fields in the order the loader reads them. These are the image size, the cell size,
// the bits, the two fractions read back as cellU and cellV, and the columns and rows. Then come
// first character 32, 256 width bytes cycling 0, 1, 2, and pixelBytes bytes of value 200.
// pixelBytes is written as given, so it can disagree with the sizes.
void appendFont(BinaryData& pack, const FontSpec& f) {
    pack.append(f.imageWidth);
    pack.append(f.imageHeight);
    pack.append(f.cellWidth);
    pack.append(f.cellHeight);
    pack.append(f.bits);
    pack.append(0.25f);
    pack.append(0.5f);
    pack.append(f.columns);
    pack.append(f.rows);
    pack.append(uint8_t{32});
    std::vector<uint8_t> widths(256);
    for (size_t i = 0; i < widths.size(); ++i) {
        widths[i] = static_cast<uint8_t>(i % 3);
    }
    pack.appendBytes(widths.data(), widths.size());
    const std::vector<uint8_t> pixels(f.pixelBytes, 200);
    pack.appendBytes(pixels.data(), pixels.size());
}

// The three fonts; with fontCount below 3 the pack ends after that many.
BinaryData fontPack(const FontSpec& a, const FontSpec& b, const FontSpec& c, int fontCount = 3) {
    BinaryData pack(2);
    const FontSpec* specs[3] = {&a, &b, &c};
    for (int i = 0; i < fontCount; ++i) {
        appendFont(pack, *specs[i]);
    }
    return pack;
}

// The process keeps its fonts for good; tests that load packs drop them
// again so later loads in the same process do not lose them.
void dropFonts() {
    // Deleting and nulling every row leaves the table as it was before any load.
    for (FontTableRow& row : fontTable) {
        delete row.font;
        row.font = nullptr;
    }
}

TEST(FontPack, readsThreeFontsAndKeepsTheDigest) {
    PackTestFolders folders;
    FontSpec wide;
    wide.imageWidth = 8;
    wide.cellWidth = 4;
    wide.pixelBytes = 16;
    // Only the middle font differs (an 8x2 image with 4-wide cells and 16 pixel bytes), so the
    // checks below show that each font is read from its own place in the pack.
    const BinaryData pack = fontPack(FontSpec{}, wide, FontSpec{});
    ASSERT_TRUE(pack.save(folders.contentDir() + "pack2.zla", true));
    loadFontPack();
    for (int i = 0; i < kFontCount; ++i) {
        ASSERT_NE(nullptr, getFont(i));
    }
    const Font& font = *getFont(1);
    EXPECT_EQ(8u, font.imageWidth);
    EXPECT_EQ(2u, font.imageHeight);
    EXPECT_EQ(4u, font.cellWidth);
    EXPECT_EQ(8, font.numBitsPerChar);
    EXPECT_FLOAT_EQ(0.25f, font.cellU);
    EXPECT_FLOAT_EQ(0.5f, font.cellV);
    EXPECT_EQ(2u, font.columns);
    EXPECT_EQ(1u, font.rows);
    EXPECT_EQ(32, font.firstChar);
    // widths[5] is 5 % 3 = 2 from appendFont's cycle, and pixels[15] is the last of the middle
    // font's 16 bytes.
    EXPECT_EQ(2, font.widths[5]);
    ASSERT_NE(nullptr, font.pixels);
    EXPECT_EQ(200, font.pixels[15]);
    // Loading leaves the pixels in memory without uploading them, and fontPackDigest holds the
    // SHA-256 of the exact bytes written.
    EXPECT_FALSE(font.uploaded);
    EXPECT_EQ(sha256Binary(pack), fontPackDigest);
    dropFonts();
}

// change edits a default FontSpec for the chosen font. line is the expected stderr text, naming
// the pack and the failing font index. packEndsInIt cuts the pack right after that font.
struct BadPackCase {
    const char* name;
    std::function<FontSpec(FontSpec)> change;
    int font;  // which of the three fonts gets the change
    const char* line;
    bool packEndsInIt = false;
};

void PrintTo(const BadPackCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case breaks one font in a different way. One has too few pixel bytes at the pack's end, and
// one has 16 bits per pixel even with enough bytes for it (4 * 2 * 2 = 16). Others have a zero
// grid or cell size, a width one past kMaxTextureSide, or 4000x4000 pixels claimed where only 8
// bytes follow.
const BadPackCase kBadPacks[] = {
    {"CutShortInSecondFont",
     [](FontSpec f) {
         f.pixelBytes = 3;
         return f;
     },
     1, "error in pack2.zla 1", true},
    {"SixteenBitsPerPixel",
     [](FontSpec f) {
         f.bits = 16;
         f.pixelBytes = 16;
         return f;
     },
     0, "error in pack2.zla 0"},
    {"ZeroColumns",
     [](FontSpec f) {
         f.columns = 0;
         return f;
     },
     2, "error in pack2.zla 2"},
    {"ZeroRows",
     [](FontSpec f) {
         f.rows = 0;
         return f;
     },
     1, "error in pack2.zla 1"},
    {"ZeroCellWidth",
     [](FontSpec f) {
         f.cellWidth = 0;
         return f;
     },
     0, "error in pack2.zla 0"},
    {"ZeroCellHeight",
     [](FontSpec f) {
         f.cellHeight = 0;
         return f;
     },
     0, "error in pack2.zla 0"},
    {"WiderThanAnyTexture",
     [](FontSpec f) {
         f.imageWidth = kMaxTextureSide + 1;
         f.imageHeight = 1;
         return f;
     },
     0, "error in pack2.zla 0"},
    {"PixelsBeyondThePack",
     [](FontSpec f) {
         f.imageWidth = 4000;
         f.imageHeight = 4000;
         return f;
     },
     2, "error in pack2.zla 2"},
};

class FontPackFailure : public ::testing::TestWithParam<BadPackCase> {};

TEST_P(FontPackFailure, endsTheProcessWithTheBadFontPackCode) {
    const BadPackCase& c = GetParam();
    PackTestFolders folders;
    FontSpec specs[3];
    specs[c.font] = c.change(specs[c.font]);
    // Fonts after the changed one are left out only when the case says the pack ends in it.
    const int fontCount = c.packEndsInIt ? c.font + 1 : 3;
    ASSERT_TRUE(fontPack(specs[0], specs[1], specs[2], fontCount)
                    .save(folders.contentDir() + "pack2.zla", true));
    // Anchored with ^, so the error line must begin the captured stderr.
    EXPECT_EXIT(loadFontPack(), ::testing::ExitedWithCode(kBadFontPackExit),
                std::string("^") + c.line + "\n");
}

INSTANTIATE_TEST_SUITE_P(Gfx, FontPackFailure, ::testing::ValuesIn(kBadPacks),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FontPack, aMissingPackEndsTheProcess) {
    PackTestFolders folders;
    // No pack is written, so loading fails at the file itself with the missing-pack code.
    EXPECT_EXIT(loadFontPack(), ::testing::ExitedWithCode(kMissingFontPackExit),
                "failed to load pack2.zla\n$");
}

TEST(FontPack, theGeneratedPackHoldsThreeDrawableFonts) {
    // Points the content folder at EQ_CONTENT_DIR, so the generated pack is loaded instead of a
    // test-made one.
    ConfigMgr::getInstance()->setValue(ConfigKey::CONTENT_DIR, EQ_CONTENT_DIR, false);
    loadFontPack();
    for (int i = 0; i < kFontCount; ++i) {
        const Font& font = *getFont(i);
        EXPECT_EQ(8, font.numBitsPerChar);
        EXPECT_GT(font.widths['A'], 0);
        EXPECT_GT(font.widths[' '], 0);
        EXPECT_LE(font.widths['W'], font.cellWidth);
        // The cell of 'A' holds ink.
        const uint32_t cell = static_cast<uint8_t>('A' - font.firstChar);
        const uint32_t x0 = (cell % font.columns) * font.cellWidth;
        const uint32_t y0 = (cell / font.columns) * font.cellHeight;
        int ink = 0;
        for (uint32_t y = y0; y < y0 + font.cellHeight; ++y) {
            for (uint32_t x = x0; x < x0 + font.cellWidth; ++x) {
                // One byte per pixel at 8 bits, so row y starts at y * imageWidth; more than 20
                // bytes above 128 counts as the glyph having ink.
                ink += font.pixels[size_t{y} * font.imageWidth + x] > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 20) << "font " << i;
    }
    dropFonts();
}

}  // namespace
