// Writes the font pack: three bitmap fonts, each a one-channel image holding a
// 16 x 16 grid of character cells (byte values from kFirstChar on, Latin-1),
// with the drawn width of every byte value.
//
// Usage: eq_font_gen <output pack> <face 0> <face 1> <face 2>

#include "core/binary_data.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kCell = 32;  // cell width and height in pixels
constexpr uint32_t kGrid = 16;  // columns and rows
constexpr uint32_t kImage = kCell * kGrid;
constexpr uint8_t kFirstChar = 32;   // cell 0 holds the space
constexpr uint32_t kPixelSize = 24;  // em size the faces are drawn at
constexpr int kBaseline = 24;        // baseline, in rows from the cell's top

struct FontImage {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kImage * kImage, 0);
    uint8_t widths[256] = {};
};

bool renderFace(FT_Library library, const std::string& path, FontImage& out) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        std::cerr << "cannot open font face " << path << std::endl;
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, kPixelSize);
    for (uint32_t code = kFirstChar; code < 256; ++code) {
        // Bytes 127..159 are control codes in Latin-1: they stay blank.
        if (code >= 127 && code < 160) {
            continue;
        }
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        const uint32_t cell = static_cast<uint8_t>(code - kFirstChar);
        const uint32_t cellX = (cell % kGrid) * kCell;
        const uint32_t cellY = (cell / kGrid) * kCell;
        // Rows are stored top first: the first image row is the top of row 0's cells.
        const FT_Bitmap& bitmap = slot->bitmap;
        const int left = std::max(0, slot->bitmap_left);
        const int top = kBaseline - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = top + static_cast<int>(row);
            if (y < 0 || y >= static_cast<int>(kCell)) {
                continue;
            }
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = left + static_cast<int>(col);
                if (x >= static_cast<int>(kCell)) {
                    break;
                }
                const uint8_t value =
                    bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + col];
                out.pixels[(cellY + static_cast<uint32_t>(y)) * kImage + cellX +
                           static_cast<uint32_t>(x)] = value;
            }
        }
        const long advance = (slot->advance.x + 32) >> 6;
        out.widths[code] = static_cast<uint8_t>(std::clamp<long>(advance, 1, kCell));
    }
    FT_Done_Face(face);
    return true;
}

void appendFont(BinaryData& pack, const FontImage& font) {
    const uint32_t numbers[4] = {kImage, kImage, kCell, kCell};
    for (const uint32_t n : numbers) {
        pack.append(n);
    }
    pack.append(uint8_t{8});
    // One texel short of a cell, so linear filtering never reads the neighbour.
    const float cellUv = static_cast<float>(kCell - 1) / static_cast<float>(kImage);
    pack.append(cellUv);
    pack.append(cellUv);
    pack.append(kGrid);
    pack.append(kGrid);
    pack.append(kFirstChar);
    pack.appendBytes(font.widths, sizeof(font.widths));
    pack.appendBytes(font.pixels.data(), font.pixels.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: eq_font_gen <output> <face0> <face1> <face2>" << std::endl;
        return 2;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::cerr << "cannot start FreeType" << std::endl;
        return 1;
    }
    BinaryData pack(2);
    for (int i = 0; i < 3; ++i) {
        FontImage font;
        if (!renderFace(library, argv[2 + i], font)) {
            FT_Done_FreeType(library);
            return 1;
        }
        appendFont(pack, font);
    }
    FT_Done_FreeType(library);
    return pack.save(argv[1], true) ? 0 : 1;
}
