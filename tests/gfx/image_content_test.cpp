/*
 * Checks the generated image packs in EQ_CONTENT_DIR against the image table. pack9.zla holds one
 * record per id, in order: a 4-byte width, a 4-byte height, a 1-byte channel count and then the
 * pixels. pack7.zla holds a few of the same records, each after a 2-byte id. allImages reads pack9
 * once and keeps it. The tests check channel counts against file types, the empty and title
 * images, the colours of atlas cells, and that each pack7 record matches its pack9 copy.
 */
#include "core/binary_data.h"
#include "gfx/image_table.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t channels = 0;
    std::vector<uint8_t> pixels;

    [[nodiscard]] std::array<uint8_t, 4> at(uint32_t x, uint32_t y) const {
        // size_t{y} widens before the multiply, so the offset cannot overflow 32 bits. For
        // example, (2, 1) in a 4-wide, 4-channel image starts at (1·4 + 2)·4 = 24.
        const uint8_t* p = &pixels[(size_t{y} * width + x) * channels];
        // Three-channel pixels get an alpha of 255 so that all pixels compare alike.
        return {p[0], p[1], p[2], channels == 4 ? p[3] : uint8_t{255}};
    }
};

bool readImage(BinaryData& pack, Image& image) {
    if (!pack.readNumber(&image.width, 4) || !pack.readNumber(&image.height, 4) ||
        !pack.readNumber(&image.channels, 1)) {
        return false;
    }
    // The same Image is reused for each record, so the pixels are resized to width × height ×
    // channels before the read.
    image.pixels.resize(size_t{image.width} * image.height * image.channels);
    return pack.readBytes(image.pixels.data(), image.pixels.size());
}

// The generated image packs, read once.
const std::vector<Image>& allImages() {
    // The lambda runs in whichever test calls first, so its EXPECT failures are reported in that
    // test. Reading stops at the end of the data or at the first record that fails; bytesLeft must
    // then be 0.
    static const std::vector<Image> images = [] {
        std::vector<Image> out;
        BinaryData pack;
        EXPECT_TRUE(pack.load(std::string(EQ_CONTENT_DIR) + "pack9.zla"));
        Image image;
        while (pack.bytesLeft() > 0 && readImage(pack, image)) {
            out.push_back(image);
        }
        EXPECT_EQ(0u, pack.bytesLeft());
        return out;
    }();
    return images;
}

TEST(ImageContent, everyIdHasAPictureOfItsFileKind) {
    const std::vector<Image>& images = allImages();
    ASSERT_EQ(static_cast<size_t>(kImageCount), images.size());
    for (int id = 0; id < kImageCount; ++id) {
        // A .jpg file name means 3 channels and anything else means 4.
        const bool jpg = imageTable[id].file.find(".jpg") != std::string::npos;
        EXPECT_EQ(jpg ? 3 : 4, images[id].channels) << id;
        EXPECT_GT(images[id].width, 0u) << id;
        EXPECT_LE(images[id].width, 1024u) << id;
    }
    // The empty image is fully transparent.
    const Image& empty = images[kEmptyImageId];
    for (uint32_t y = 0; y < empty.height; ++y) {
        for (uint32_t x = 0; x < empty.width; ++x) {
            EXPECT_EQ(0, empty.at(x, y)[3]);
        }
    }
    // The title has gold letters on transparency.
    const Image& title = images[427];
    int gold = 0;
    for (uint32_t y = 0; y < title.height; ++y) {
        for (uint32_t x = 0; x < title.width; ++x) {
            const auto p = title.at(x, y);
            // A gold pixel has red above 200, green above 150, blue below 160 and alpha above 200.
            gold += p[0] > 200 && p[1] > 150 && p[2] < 160 && p[3] > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(gold, 2000);
}

struct AtlasCase {
    const char* name;
    int id;
    uint32_t columns;
    uint32_t rows;
};

void PrintTo(const AtlasCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageAtlas : public ::testing::TestWithParam<AtlasCase> {};

TEST_P(ImageAtlas, neighbouringCellsDifferInColour) {
    const AtlasCase& c = GetParam();
    ASSERT_EQ(static_cast<size_t>(kImageCount), allImages().size());
    const Image& atlas = allImages()[c.id];
    // Cells must divide the atlas exactly, or the sampling points below would drift.
    ASSERT_EQ(0u, atlas.width % c.columns);
    ASSERT_EQ(0u, atlas.height % c.rows);
    const uint32_t cw = atlas.width / c.columns;
    const uint32_t ch = atlas.height / c.rows;
    // A point inside each cell clear of its border and its mark.
    auto sample = [&](uint32_t col, uint32_t row) {
        // The offset is 2 across and cw / 5 + 1 down, with the vertical part also taken from the
        // cell width. A 64-pixel cell samples 2 across and 13 down.
        return atlas.at(col * cw + 2, row * ch + cw / 5 + 1);
    };
    std::set<std::array<uint8_t, 4>> distinct;
    for (uint32_t row = 0; row < c.rows; ++row) {
        for (uint32_t col = 0; col < c.columns; ++col) {
            distinct.insert(sample(col, row));
            if (col + 1 < c.columns) {
                EXPECT_NE(sample(col, row), sample(col + 1, row)) << col << "," << row;
            }
            if (row + 1 < c.rows) {
                EXPECT_NE(sample(col, row), sample(col, row + 1)) << col << "," << row;
            }
        }
    }
    // Integer division makes this more than 261 of 290 item icons and more than 152 of 169 terrain
    // tiles.
    EXPECT_GT(distinct.size(), c.columns * c.rows * 9 / 10);
}

const AtlasCase kAtlases[] = {
    {"ItemIcons", 325, 10, 29},
    {"TerrainTiles", 503, 13, 13},
};

INSTANTIATE_TEST_SUITE_P(Gfx, ImageAtlas, ::testing::ValuesIn(kAtlases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ImageContent, theEarlyPackHoldsTheFirstScreensImages) {
    BinaryData pack;
    ASSERT_TRUE(pack.load(std::string(EQ_CONTENT_DIR) + "pack7.zla"));
    std::vector<int> ids;
    while (pack.bytesLeft() > 0) {
        uint16_t id = 0;
        Image image;
        // Each pack7 record is a 2-byte id followed by a record in pack9's layout.
        ASSERT_TRUE(pack.readNumber(&id, 2));
        ASSERT_TRUE(readImage(pack, image));
        ids.push_back(id);
        ASSERT_EQ(static_cast<size_t>(kImageCount), allImages().size());
        EXPECT_EQ(allImages()[id].pixels, image.pixels) << id;
    }
    // The ids must appear in exactly this order, with none missing or repeated.
    EXPECT_EQ((std::vector<int>{295, 319, 332, 354, 427}), ids);
}

}  // namespace
