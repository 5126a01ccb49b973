/*
 * Tests how text becomes glyph records and where it is placed: the colours, highlight, texture
 * cells and end of text in FreeTextGfx's buildGlyphs; the view and anchor frames; how
 * VariableSizeTextGfx fits lines into a rectangle; and how FixedSizeTextGfx wraps words, offsets
 * each line and places the block of lines. The fixture swaps every fontTable entry for a uniform
 * font before each test and puts the real fonts back after, so widths and cells can be worked out
 * by hand. Most tests set fields and text, call layout with the fixture camera, optionally call
 * buildGlyphs, and then check public fields.
 */
#include "core/config_mgr.h"
#include "gfx/camera.h"
#include "gfx/fixed_size_text_gfx.h"
#include "gfx/font.h"
#include "gfx/free_text_gfx.h"
#include "gfx/variable_size_text_gfx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Returns the bytes of one colour code, so test strings can splice them in; the tests show these
// bytes draw no glyph.
std::string code(int r, int g, int b, int a) {
    return colorCode(r, g, b, a);
}

// Fonts whose every glyph is one cell wide (10 of 10 pixels), on a 16 x 8
// grid from the space on, so widths and cells are easy to reckon.
class TextLayoutTest : public ::testing::Test {
protected:
    // Byte b falls in cell b - 32, at column (b - 32) % 16 and row (b - 32) / 16. For example 'A'
    // (65) is cell 33, column 1, row 2. The real font pointers are saved so TearDown can restore
    // them.
    void SetUp() override {
        for (int i = 0; i < kFontCount; ++i) {
            saved[i] = fontTable[i].font;
            fonts[i].cellWidth = 10;
            fonts[i].cellHeight = 10;
            fonts[i].columns = 16;
            fonts[i].rows = 8;
            fonts[i].firstChar = 32;
            fonts[i].widths.fill(10);
            fontTable[i].font = &fonts[i];
        }
    }
    void TearDown() override {
        for (int i = 0; i < kFontCount; ++i) {
            fontTable[i].font = saved[i];
        }
        // The default-font setting lives in the shared ConfigMgr singleton and
        // startsWithTheDefaultFontOrFontZero changes it, so it is reset here; otherwise later
        // tests would start in another font.
        ConfigMgr::getInstance()->setValue(ConfigKey::DEFAULT_FONT, "0", false);
    }

    Font fonts[kFontCount];
    Font* saved[kFontCount] = {};
    // Placed at (0, 0, 10) with no timer; the frame tests rely on its near-plane corners.
    Camera camera{nullptr, 0.0, 0.0, 10.0};
};

// Glyph positions are stored as floats, so they are compared within 1e-5, not exactly.
void expectNear(const Vec3d& expected, const Vec3d& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-5);
    EXPECT_NEAR(expected.y, actual.y, 1e-5);
    EXPECT_NEAR(expected.z, actual.z, 1e-5);
}

// Widens the three float coordinates of a glyph record into a Vec3d so expectNear can compare it.
Vec3d position(const GlyphRecord& g) {
    return Vec3d(g.position[0], g.position[1], g.position[2]);
}

// A text with hand-set layout, for the glyph records alone.
struct PlainText : FreeTextGfx {
    // The empty layout keeps origin, glyphSize and lineOffsets exactly as the test set them when
    // buildGlyphs runs.
    void layout(Camera*) override {}
};

// The text is 1200 bytes long but only 1000 records are filled, so the glyph count is capped.
TEST_F(TextLayoutTest, drawsAtMostAThousandGlyphs) {
    PlainText t;
    t.setText(std::string(1200, 'x'));
    t.buildGlyphs();
    EXPECT_EQ(1000u, t.glyphCount);
}

// Texture coordinates are the cell's column / 16 and row / 8: 'A' gives (1/16, 2/8), and the
// space, cell 0, gives (0, 0).
TEST_F(TextLayoutTest, takesTheCellOfEachByteFromTheFirstCharacter) {
    PlainText t;
    t.setText("A ");
    t.buildGlyphs();
    ASSERT_EQ(2u, t.glyphCount);
    EXPECT_FLOAT_EQ(1.0f / 16, t.glyphs[0].texCoord[0]);  // cell 33: column 1
    EXPECT_FLOAT_EQ(2.0f / 8, t.glyphs[0].texCoord[1]);   // row 2
    EXPECT_FLOAT_EQ(0.0f, t.glyphs[1].texCoord[0]);
    EXPECT_FLOAT_EQ(0.0f, t.glyphs[1].texCoord[1]);
}

TEST_F(TextLayoutTest, colourCodesColourWhatFollowsAcrossLineBreaks) {
    fonts[0].widths['i'] = 5;
    PlainText t;
    t.origin = Vec3d(1, 2, 3);
    t.glyphSize = 2.0f;
    t.setText("i" + code(255, 0, 0, 255) + "b\nc" + code(1, 2, 3, 4) + "d");
    t.buildGlyphs();
    ASSERT_EQ(4u, t.glyphCount);
    const uint8_t white[4] = {255, 255, 255, 255};
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t last[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, std::memcmp(white, t.glyphs[0].rgba, 4));
    EXPECT_EQ(0, std::memcmp(red, t.glyphs[1].rgba, 4));
    EXPECT_EQ(0, std::memcmp(red, t.glyphs[2].rgba, 4));
    EXPECT_EQ(0, std::memcmp(last, t.glyphs[3].rgba, 4));
    EXPECT_FLOAT_EQ(0.5f, t.glyphs[0].widthPct);
    expectNear(Vec3d(1, 2, 3), position(t.glyphs[0]));
    expectNear(Vec3d(2, 2, 3), position(t.glyphs[1]));  // after half a cell of 'i' at size 2
    expectNear(Vec3d(1, 0, 3), position(t.glyphs[2]));  // next line, one size down
    expectNear(Vec3d(3, 0, 3), position(t.glyphs[3]));
}

// Only drawn glyphs are counted, not colour codes or breaks: a b c d e f are indices 0 to 5, and
// setHighlight(2, 4) lights c, d and e, both ends included.
TEST_F(TextLayoutTest, highlightCountsGlyphsOnly) {
    PlainText t;
    t.setText("ab" + code(9, 9, 9, 9) + "c\nde\nf");
    t.setHighlight(2, 4);
    t.buildGlyphs();
    ASSERT_EQ(6u, t.glyphCount);
    const float expected[6] = {0, 0, 1, 1, 1, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(expected[i], t.glyphs[i].highlight) << i;
    }
}

struct EndCase {
    const char* name;
    std::string text;
    uint64_t glyphs;
};

// Lets gtest print a case by its name rather than dumping the raw bytes of its text.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class TextEnd : public TextLayoutTest, public ::testing::WithParamInterface<EndCase> {};

// Each case's text is laid out by hand, and only the number of records is checked.
TEST_P(TextEnd, stopsDrawingWhereTheTextEnds) {
    PlainText t;
    t.setText(GetParam().text);
    t.buildGlyphs();
    EXPECT_EQ(GetParam().glyphs, t.glyphCount);
}

// A zero byte ends the text even with bytes after it. Trailing bytes after "ab" add no glyph,
// whether or not they form a whole code. Empty text and text made only of breaks give no glyphs.
const EndCase kEndCases[] = {
    {"ZeroByte", std::string("ab\0cd", 5), 2},
    {"CutColourCode", std::string("ab\x01\x10\x20\x30", 6), 2},
    {"WholeColourCodeAtEnd", std::string("ab\x01\x10\x20\x30\x40", 7), 2},
    {"Empty", "", 0},
    {"OnlyBreaks", "\n\n", 0},
};

// The lambda uses the case name as the test name, so each name must be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(Gfx, TextEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(TextLayoutTest, lineOffsetsShiftTheirLinesOnly) {
    PlainText t;
    t.glyphSize = 1.0f;
    t.lineOffsets = {1.5f, 3.0f};
    t.setText("a\nb\nc");
    t.buildGlyphs();
    ASSERT_EQ(3u, t.glyphCount);
    expectNear(Vec3d(1.5, 0, 0), position(t.glyphs[0]));
    expectNear(Vec3d(3, -1, 0), position(t.glyphs[1]));
    expectNear(Vec3d(0, -2, 0), position(t.glyphs[2]));
}

// The origin, top-left and bottom-right anchors lie one unit from nearCorners 1, 0 and 2. The
// frame's width runs along x and its height along y, in a plane of constant z.
TEST_F(TextLayoutTest, viewFrameLiesOneUnitBeyondTheNearPlane) {
    FreeTextGfx t;
    const Vec3d a = t.anchorOrigin(&camera);
    const Vec3d b = t.anchorTopLeft(&camera);
    const Vec3d c = t.anchorBottomRight(&camera);
    EXPECT_NEAR(1.0, (a - camera.nearCorners[1]).length(), 1e-9);
    EXPECT_NEAR(1.0, (b - camera.nearCorners[0]).length(), 1e-9);
    EXPECT_NEAR(1.0, (c - camera.nearCorners[2]).length(), 1e-9);
    // The camera looks down -z from (0, 0, 10): width along x, height along y.
    EXPECT_GT((c - a).x, 0.0);
    EXPECT_GT((b - a).y, 0.0);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

// By default the text starts at the middle of the frame with a size of 0.04 × the frame height.
// After clear it starts at the frame's origin, and lines grow upward. setPosition gives the start
// as fractions of the width and height, and setFixedSize replaces the relative size.
TEST_F(TextLayoutTest, freeTextStartsAtTheCentreAtFourHundredthsOfTheHeight) {
    FreeTextGfx t;
    t.layout(&camera);
    const Vec3d a = t.anchorOrigin(&camera);
    const Vec3d w = t.anchorBottomRight(&camera) - a;
    const Vec3d h = t.anchorTopLeft(&camera) - a;
    expectNear(a + w * 0.5 + h * 0.5, t.origin);
    EXPECT_NEAR(0.04 * h.length(), t.glyphSize, 1e-6);
    expectNear(Vec3d(1, 0, 0), t.right);
    expectNear(Vec3d(0, -1, 0), t.down);

    t.clear();
    t.layout(&camera);
    expectNear(a, t.origin);
    expectNear(Vec3d(0, 1, 0), t.down);  // lines stack upward

    t.setPosition(0.1, 0.9);
    t.setFixedSize(0.3);
    t.layout(&camera);
    expectNear(a + w * 0.1 + h * 0.9, t.origin);
    expectNear(Vec3d(0, -1, 0), t.down);
    EXPECT_FLOAT_EQ(0.3f, t.glyphSize);
}

// A 2 × 1 frame is centred on p along x, so it runs from x 4 − 1 = 3 to 5. setAnchor makes it
// stand on p (y 5 to 6), and setAnchorRaised makes it hang from p (y 4 to 5).
TEST_F(TextLayoutTest, anchoredFramesStandOnOrHangFromTheirAnchor) {
    const Vec3d p(4, 5, 6);
    FreeTextGfx standing;
    standing.setAnchor(p, 2, 1);
    expectNear(Vec3d(3, 5, 6), standing.anchorOrigin(&camera));
    expectNear(Vec3d(3, 6, 6), standing.anchorTopLeft(&camera));
    expectNear(Vec3d(5, 5, 6), standing.anchorBottomRight(&camera));

    FreeTextGfx hanging;
    hanging.setAnchorRaised(p, 2, 1);
    expectNear(Vec3d(3, 4, 6), hanging.anchorOrigin(&camera));
    expectNear(Vec3d(3, 5, 6), hanging.anchorTopLeft(&camera));
    expectNear(Vec3d(5, 4, 6), hanging.anchorBottomRight(&camera));

    // Once both were set, the standing frame holds.
    hanging.setAnchor(p, 2, 1);
    expectNear(Vec3d(3, 5, 6), hanging.anchorOrigin(&camera));
}

// setSize caps the value at 1, so 2 becomes 1 and 0.5 stays 0.5. The FixedSizeTextGfx constructor
// keeps 2 as given.
TEST_F(TextLayoutTest, relativeSizeIsAtMostOneExceptWhenFixedTextIsBuilt) {
    FreeTextGfx t;
    t.setSize(2);
    EXPECT_EQ(1.0, t.relativeSize);
    t.setSize(0.5);
    EXPECT_EQ(0.5, t.relativeSize);
    FixedSizeTextGfx fixed(2);
    EXPECT_EQ(2.0, fixed.relativeSize);
}

struct DefaultFontCase {
    const char* value;
    int index;
};

// A leading space or sign and trailing junk are accepted (" 1abc" and "+1" give font 1).
// Out-of-range, negative, non-numeric and empty values all fall back to font 0. No case prints
// anything.
TEST_F(TextLayoutTest, startsWithTheDefaultFontOrFontZero) {
    const DefaultFontCase cases[] = {{"2", 2},  {" 1abc", 1}, {"+1", 1}, {"7", 0},
                                     {"-1", 0}, {"abc", 0},   {"", 0}};
    for (const DefaultFontCase& c : cases) {
        ConfigMgr::getInstance()->setValue(ConfigKey::DEFAULT_FONT, c.value, false);
        testing::internal::CaptureStderr();
        VariableSizeTextGfx t;
        EXPECT_EQ("", testing::internal::GetCapturedStderr()) << c.value;
        EXPECT_EQ(fontTable[c.index].font, t.font) << c.value;
    }
}

// An index with no entry prints one error line and leaves font null; buildGlyphs then fills no
// records at all.
TEST_F(TextLayoutTest, anUnknownFontIndexLeavesTheTextWithoutFont) {
    PlainText t;
    testing::internal::CaptureStderr();
    t.setFont(5);
    EXPECT_EQ("error unknown font 5\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(nullptr, t.font);
    t.setText("abc");
    t.buildGlyphs();
    EXPECT_EQ(0u, t.glyphCount);
}

// Rectangles in a world frame 10 wide and 10 high whose lower-left corner is
// (-5, 0, 0), seen from the default camera: fractions are tenths of units.
struct AlignCase {
    const char* name;
    // x1 and y1 go to setRect as fractions of the 10 × 10 frame; glyphSize and origin are the
    // expected results.
    double x1;
    double y1;
    int hAlign;
    int vAlign;
    double glyphSize;
    Vec3d origin;
};

void PrintTo(const AlignCase& c, std::ostream* os) {
    *os << c.name;
}

// The size is min(height / lines, width / cells of "ab"). Wide: min(2, 10 / 2) = 2. Tall: min(10,
// 2 / 2) = 1. hAlign 0 is right (−5 + 6 = 1), 1 is centre (−5 + 3 = −2), 2 is left, and any other
// value centres. vAlign 0 is top (0 + 9), 1 is centre (4.5) and 2 is bottom.
const AlignCase kAlignCases[] = {
    // Wide rectangle (10 x 2): the height decides, "ab" is 4 wide, 6 to spare.
    {"WideRight", 1.0, 0.2, 0, 1, 2.0, Vec3d(1, 0, 0)},
    {"WideCentre", 1.0, 0.2, 1, 1, 2.0, Vec3d(-2, 0, 0)},
    {"WideLeft", 1.0, 0.2, 2, 1, 2.0, Vec3d(-5, 0, 0)},
    {"WideUnknownCentres", 1.0, 0.2, 7, 1, 2.0, Vec3d(-2, 0, 0)},
    // Tall rectangle (2 x 10): the width decides, size 1, 9 to spare.
    {"TallTop", 0.2, 1.0, 1, 0, 1.0, Vec3d(-5, 9, 0)},
    {"TallCentre", 0.2, 1.0, 1, 1, 1.0, Vec3d(-5, 4.5, 0)},
    {"TallBottom", 0.2, 1.0, 1, 2, 1.0, Vec3d(-5, 0, 0)},
};

class VariableSizeAlign : public TextLayoutTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(VariableSizeAlign, placesOneLineByItsAlignment) {
    const AlignCase& c = GetParam();
    VariableSizeTextGfx t;
    t.setAnchor(Vec3d(0, 0, 0), 10, 10);
    // The rectangle is set as fractions of the anchor frame, from (0, 0) to (x1, y1).
    t.setRect(0, 0, c.x1, c.y1);
    t.hAlign = c.hAlign;
    t.vAlign = c.vAlign;
    t.setText("ab");
    t.layout(&camera);
    EXPECT_FLOAT_EQ(static_cast<float>(c.glyphSize), t.glyphSize);
    expectNear(c.origin, t.origin);
    // A single line is placed by origin alone, so no per-line offsets are made.
    EXPECT_TRUE(t.lineOffsets.empty());
}

INSTANTIATE_TEST_SUITE_P(Gfx, VariableSizeAlign, ::testing::ValuesIn(kAlignCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(VariableSizeAlign, fitsABlockOfLinesByItsWidestLine) {
    VariableSizeTextGfx t;
    t.setAnchor(Vec3d(0, 0, 0), 10, 10);
    t.setText("abcd\nab");
    t.layout(&camera);
    // min(10 / 2 lines, 10 / 4 cells) = 2.5; centred: 5 to spare, half below.
    EXPECT_FLOAT_EQ(2.5f, t.glyphSize);
    expectNear(Vec3d(-5, 5, 0), t.origin);  // first line on top of the second
    t.buildGlyphs();
    ASSERT_EQ(6u, t.glyphCount);
    EXPECT_NEAR(-5.0, t.glyphs[4].position[0], 1e-5);  // both lines start at the left edge
    // The second line sits one size, 2.5, below the origin's y of 5.
    EXPECT_NEAR(2.5, t.glyphs[4].position[1], 1e-5);
}

// Wrapping in a world frame of the rectangle's size at glyph size 1; every
// glyph is 1 wide.
struct WrapCase {
    const char* name;
    std::string text;
    double width;   // rectangle width in world units
    double height;  // rectangle height in world units
    bool keepLastLines;
    // The expected laid-out text, with the breaks and hyphens that layout inserts.
    std::string wrapped;
};

void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

// At size 1 every glyph takes one unit. "hello " fills 6 and "world" would reach 11 of 10, so the
// word moves down and the space stays. A space that would overflow becomes the break. A long word
// is split into eight letters plus a hyphen. A height of 3 keeps three lines: the first three, or
// the last three with keepLastLines. If the width is below one glyph, each glyph still gets its
// own line, so layout ends. A height under one line keeps nothing.
const WrapCase kWrapCases[] = {
    {"WordMovesToNextLine", "hello world", 10, 10, false, "hello \nworld"},
    {"OverflowingSpaceBecomesBreak", "abcdefghij klm", 10, 10, false, "abcdefghij\nklm"},
    {"BreaksAfterHyphen", "well-known", 6, 10, false, "well-\nknown"},
    {"SplitsLongWord", "abcdefghijklmnopqrstuvwxyzab", 10, 10, false,
     "abcdefgh-\nijklmnop-\nqrstuvwx-\nyzab"},
    {"SplitsLongWordAfterText", "ab abcdefghijklmnopq", 10, 10, false,
     "ab abcde-\nfghijklm-\nnopq"},
    {"KeepsFirstLinesThatFit", "a\nb\nc\nd\ne", 10, 3, false, "a\nb\nc\n"},
    {"KeepsLastLinesThatFit", "a\nb\nc\nd\ne", 10, 3, true, "c\nd\ne"},
    {"KeepsLastWrappedLines", "aaaa bbbb cccc", 5, 2, true, "bbbb \ncccc"},
    {"ColourCodesTakeNoRoom", code(1, 2, 3, 4) + "abcde" + code(5, 6, 7, 8) + " fg", 6, 10, false,
     code(1, 2, 3, 4) + "abcde" + code(5, 6, 7, 8) + " \nfg"},
    {"TooNarrowForOneGlyphStillEnds", "abc", 0.5, 10, false, "a-\nb-\nc"},
    {"TooNarrowForSpaces", "   ", 0.5, 10, false, "\n\n\n"},
    {"NoRoomForALine", "abc", 10, 0.5, false, ""},
};

class FixedSizeWrap : public TextLayoutTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(FixedSizeWrap, wrapsWordByWord) {
    const WrapCase& c = GetParam();
    // 0.05 is the relative size, which setFixedSize(1) then replaces. layout rewrites the text
    // field, while getText still returns the text as it was set.
    FixedSizeTextGfx t(0.05);
    t.setAnchor(Vec3d(0, 0, 0), c.width, c.height);
    t.setFixedSize(1);
    t.keepLastLines = c.keepLastLines;
    t.setText(c.text);
    t.layout(&camera);
    EXPECT_EQ(c.wrapped, t.text);
    EXPECT_EQ(c.text, t.getText());
}

INSTANTIATE_TEST_SUITE_P(Gfx, FixedSizeWrap, ::testing::ValuesIn(kWrapCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Layout empties the shown text when the size is zero and also when it is negative.
TEST_F(FixedSizeWrap, aZeroGlyphSizeShowsNothing) {
    FixedSizeTextGfx t(0.05);
    t.setFixedSize(0);
    t.setText("some words here");
    t.layout(&camera);
    EXPECT_EQ("", t.text);
    t.setFixedSize(-1);
    t.layout(&camera);
    EXPECT_EQ("", t.text);
}

struct OffsetCase {
    const char* name;
    int hAlign;
    std::vector<float> offsets;
};

void PrintTo(const OffsetCase& c, std::ostream* os) {
    *os << c.name;
}

// With width 10 and size 1, the first line counts as "ab" (2) and the second as "cde" (3). Right
// alignment gives 10 − 2 = 8 and 10 − 3 = 7; centre gives half of each. Left alignment and the
// unknown value 5 give no offsets. VariableSizeTextGfx instead centres on an unknown value.
const OffsetCase kOffsetCases[] = {
    {"RightEndsEveryLineAtTheEdge", 0, {8.0f, 7.0f}},
    {"CentreCentresEachLine", 1, {4.0f, 3.5f}},
    {"LeftNeedsNoOffsets", 2, {}},
    {"UnknownIsLeft", 5, {}},
};

class FixedSizeOffsets : public TextLayoutTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(FixedSizeOffsets, alignsEachWrappedLine) {
    FixedSizeTextGfx t(0.05);
    t.setAnchor(Vec3d(0, 0, 0), 10, 10);
    t.setFixedSize(1);
    t.hAlign = GetParam().hAlign;
    t.setText("ab  \ncde");  // trailing white space before a break does not count
    t.layout(&camera);
    EXPECT_EQ(GetParam().offsets, t.lineOffsets);
}

INSTANTIATE_TEST_SUITE_P(Gfx, FixedSizeOffsets, ::testing::ValuesIn(kOffsetCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FixedSizeOffsets, verticalAlignmentMovesTheBlockOfLines) {
    // Each pair is a vAlign value and the expected origin y. 0 is top (10 − 1 = 9), 1 is centre (9
    // − 4 = 5), 2 is bottom (9 − 8 = 1), and 4, an unknown value, is placed like top.
    const std::pair<int, double> cases[] = {{0, 9.0}, {1, 5.0}, {2, 1.0}, {4, 9.0}};
    for (const auto& [vAlign, y] : cases) {
        FixedSizeTextGfx t(0.05);
        t.setAnchor(Vec3d(0, 0, 0), 10, 10);
        t.setFixedSize(1);
        t.vAlign = vAlign;
        t.setText("a\nb");
        t.layout(&camera);
        // The first line sits one size below the top; 8 of 10 units to spare.
        expectNear(Vec3d(-5, y, 0), t.origin);
    }
}

// The size is 0.05 × the frame height of 10, which is 0.5; the top-aligned origin is 10 − 0.5 =
// 9.5.
TEST_F(FixedSizeOffsets, relativeSizeIsAFractionOfTheFrameHeight) {
    FixedSizeTextGfx t(0.05);
    t.setAnchor(Vec3d(0, 0, 0), 10, 10);
    t.vAlign = 0;
    t.setText("x");
    t.layout(&camera);
    EXPECT_FLOAT_EQ(0.5f, t.glyphSize);
    expectNear(Vec3d(-5, 9.5, 0), t.origin);
}

// setAnchorRaised overrides the bottom alignment set before it: vAlign becomes 0 and anchoredTop
// is set.
TEST_F(FixedSizeOffsets, raisedAnchorPutsTheTextAtTheTop) {
    FixedSizeTextGfx t(0.05);
    t.vAlign = 2;
    t.setAnchorRaised(Vec3d(0, 0, 0), 10, 10);
    EXPECT_EQ(0, t.vAlign);
    EXPECT_TRUE(t.anchoredTop);
}

}  // namespace
