#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Font;

// An 8-bit RGB picture, rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// A rectangle of pixels: left and top inclusive, right and bottom exclusive.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    [[nodiscard]] bool empty() const { return right <= left || bottom <= top; }
    [[nodiscard]] int width() const { return right - left; }
    [[nodiscard]] int height() const { return bottom - top; }
    // The smallest box holding both; an empty box adds nothing.
    [[nodiscard]] PixelBox joined(const PixelBox& other) const;
};

// Pixels of two same-sized pictures whose colour differs by more than
// threshold in any channel.
[[nodiscard]] int differingPixels(const Picture& a, const Picture& b, int threshold);

// How sharply each pixel of now changed since before, a byte each: the
// largest over the channels of the change less the mean change within
// radius pixels. A light's wash over the ground or a darker sky changes whole
// regions alike and scores low; sparks, bolts and the rims of clouds score high.
[[nodiscard]] std::vector<uint8_t> sharpChange(const Picture& now, const Picture& before,
                                               int radius);

// Lowers each strength by the floor at its pixel (what the map alone does
// to it over time: swaying grass, a flickering rim), stopping at zero.
void subtractFloor(std::vector<uint8_t>& strength, const std::vector<uint8_t>& floor);

// The strongest sharp change each pixel saw over many frames, with the
// colour it had then: a long exposure in which a bolt leaves its path and a
// burst its whole spread.
class Trail {
public:
    explicit Trail(const Picture& empty);

    // Takes the pixels of frame whose strength (as sharpChange gives it)
    // beats what they held.
    void add(const Picture& frame, const std::vector<uint8_t>& strength);
    // Which pixels, a byte each, saw a change stronger than threshold.
    [[nodiscard]] std::vector<uint8_t> mask(int threshold) const;
    // base with the pixels of mask(threshold) in their traced colours.
    [[nodiscard]] Picture over(const Picture& base, int threshold) const;

private:
    Picture traced;
    std::vector<uint8_t> strongest;
};

// Where a mask of width x height holds, without the stragglers: the box leaves
// out the outermost rows and columns that hold, together, a 25th of its
// pixels on each side, so a lone spark does not stretch it. Empty when
// nothing holds.
[[nodiscard]] PixelBox maskExtent(const std::vector<uint8_t>& mask, int width, int height);

// The part of a frame a cell shows: the box grown by a tenth of its size on
// every side, then to the cell's shape (cellWidth : cellHeight) and to
// at least minWidth wide, kept inside the frame. When the grown box cannot
// fit, the crop is the largest of that ratio centred on it.
[[nodiscard]] PixelBox cellCrop(const PixelBox& wanted, int frameWidth, int frameHeight,
                                int cellWidth, int cellHeight, int minWidth);

// A sheet of captioned cells, columns to a row: each picture's crop scaled to
// cellWidth x cellHeight, its caption centred in a dark strip beneath.
class ContactSheet {
public:
    ContactSheet(int columns, int rows, int cellWidth, int cellHeight, int captionHeight,
                 const Font* font);

    // Fills cell index (row by row) with the crop of picture and the caption.
    void place(int index, const Picture& picture, const PixelBox& crop, const std::string& caption);
    [[nodiscard]] const Picture& picture() const { return sheet; }

private:
    void drawScaled(int left, int top, const Picture& picture, const PixelBox& crop);
    void drawCaption(int left, int top, const std::string& caption);

    int columns;
    int cellWidth;
    int cellHeight;
    int captionHeight;
    // The glyphs of the captions; null leaves the strips blank.
    const Font* font;
    Picture sheet;
};
