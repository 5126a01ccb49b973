/*
 * Turns rendered frames into a captioned grid of cropped pictures. Per frame, sharpChange scores
 * each pixel against a reference picture, subtractFloor removes what the scene changes by itself,
 * and Trail::add keeps per pixel the strongest score with that frame's colour. Afterwards
 * Trail::mask and Trail::over give the held pixels and a picture showing them, maskExtent and
 * cellCrop turn the mask into a crop of the cell's shape, and ContactSheet::place scales that crop
 * into a cell and writes the caption beneath. Every per-pixel vector and picture is indexed as
 * row-major with the width of the pictures passed in, so all of them must share one size.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gfx/font.h"

namespace {

// The caption strip's ground and its letters.
constexpr uint8_t kStripGrey = 24;
// Per channel, as floats so drawCaption can blend towards it by fractional coverage.
constexpr float kInk[3] = {240.0f, 232.0f, 200.0f};
// Samples per side of a cell pixel's footprint in its picture: four keep
// the near 4x shrink of a whole frame free of shimmer.
constexpr int kSamples = 4;

// Byte offset of pixel (x, y)'s first channel, widened before multiplying; width 800, (2, 1) gives
// (800 + 2) * 3 = 2406.
size_t at(const Picture& p, int x, int y) {
    return (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 3;
}

// First index whose running count from the start passes limit.
int firstPast(const std::vector<int>& counts, int limit) {
    // Counts {0, 3, 5} with limit 2 return 1, since the sum first exceeds 2 there; with limit 0
    // the result is the first nonzero index.
    int sum = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        sum += counts[i];
        if (sum > limit) {
            return static_cast<int>(i);
        }
    }
    // Reached only when the whole sum never exceeds limit.
    return static_cast<int>(counts.size()) - 1;
}

// Last index whose running count from the end passes limit.
int lastPast(const std::vector<int>& counts, int limit) {
    int sum = 0;
    // Counts i down from size - 1 to 0 without wrapping the unsigned index.
    for (size_t i = counts.size(); i-- > 0;) {
        sum += counts[i];
        if (sum > limit) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// Bilinear colour at a point of the picture in pixel units (pixel centres
// at .5), clamped to its edges.
void bilinear(const Picture& p, float x, float y, float out[3]) {
    // Subtracting 0.5 puts pixel centres on whole numbers; x = 10.75 gives fx = 10.25, x0 = 10, ax
    // = 0.25, so columns 10 and 11 weigh 0.75 and 0.25. At the right edge x1 is clamped and ax is
    // 0.
    const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(p.width - 1));
    const float fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(p.height - 1));
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, p.width - 1);
    const int y1 = std::min(y0 + 1, p.height - 1);
    const float ax = fx - static_cast<float>(x0);
    const float ay = fy - static_cast<float>(y0);
    for (size_t c = 0; c < 3; ++c) {
        const float top = static_cast<float>(p.rgb[at(p, x0, y0) + c]) * (1 - ax) +
                          static_cast<float>(p.rgb[at(p, x1, y0) + c]) * ax;
        const float bottom = static_cast<float>(p.rgb[at(p, x0, y1) + c]) * (1 - ax) +
                             static_cast<float>(p.rgb[at(p, x1, y1) + c]) * ax;
        out[c] = top * (1 - ay) + bottom * ay;
    }
}

}  // namespace

PixelBox PixelBox::joined(const PixelBox& other) const {
    // An empty box is the identity, so a default box can gather points one at a time.
    if (other.empty()) {
        return *this;
    }
    if (empty()) {
        return other;
    }
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
}

int differingPixels(const Picture& a, const Picture& b, int threshold) {
    int n = 0;
    // Counts pixels, not channels: the break stops at the first channel over threshold. It stops
    // at the shorter buffer, and the bytes promote to int so negative differences reach abs.
    for (size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3) {
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(a.rgb[i + c] - b.rgb[i + c]) > threshold) {
                ++n;
                break;
            }
        }
    }
    return n;
}

std::vector<uint8_t> sharpChange(const Picture& now, const Picture& before, int radius) {
    const int w = now.width;
    const int h = now.height;
    // Sums of the signed change over the rectangle from the origin to each
    // pixel (exclusive), per channel, for the mean around any pixel in four reads.
    const size_t stride = static_cast<size_t>(w) + 1;
    // The table is one larger each way, with a zero first row and column, so lookups at x0 = 0 or
    // y0 = 0 need no test.
    std::vector<int64_t> sums(stride * (static_cast<size_t>(h) + 1) * 3, 0);
    auto sumAt = [&](int x, int y, size_t c) -> int64_t& {
        return sums[(static_cast<size_t>(y) * stride + static_cast<size_t>(x)) * 3 + c];
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = at(now, x, y);
            for (size_t c = 0; c < 3; ++c) {
                // Inclusion-exclusion recurrence; changes are signed so nearby brightening and
                // darkening can cancel in the mean.
                sumAt(x + 1, y + 1, c) = now.rgb[i + c] - before.rgb[i + c] + sumAt(x, y + 1, c) +
                                         sumAt(x + 1, y, c) - sumAt(x, y, c);
            }
        }
    }
    std::vector<uint8_t> strength(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        // The window is clipped at the edges, and area counts only pixels inside it: radius 12
        // covers 25 x 25 = 625 inside, fewer near a border.
        const int y0 = std::max(0, y - radius);
        const int y1 = std::min(h, y + radius + 1);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - radius);
            const int x1 = std::min(w, x + radius + 1);
            const int64_t area = int64_t{x1 - x0} * (y1 - y0);
            const size_t i = at(now, x, y);
            int64_t most = 0;
            for (size_t c = 0; c < 3; ++c) {
                const int64_t total =
                    sumAt(x1, y1, c) - sumAt(x0, y1, c) - sumAt(x1, y0, c) + sumAt(x0, y0, c);
                const int64_t change = now.rgb[i + c] - before.rgb[i + c];
                // |change - mean| kept in integers as |change * area - total| / area, truncated.
                // Change 40 with total 5000 over 625 pixels gives |25000 - 5000| / 625 = 32; a
                // change equal to its neighbourhood's scores 0.
                most = std::max(most, std::abs(change * area - total) / area);
            }
            // The score can reach 510, so it is capped to fit a byte.
            strength[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::min<int64_t>(most, 255));
        }
    }
    return strength;
}

void subtractFloor(std::vector<uint8_t>& strength, const std::vector<uint8_t>& floor) {
    for (size_t i = 0; i < strength.size() && i < floor.size(); ++i) {
        // Saturating subtraction, so a strength below its floor becomes 0 instead of wrapping.
        strength[i] = strength[i] > floor[i] ? static_cast<uint8_t>(strength[i] - floor[i]) : 0;
    }
}

// Untaken pixels keep empty's colour, and since strongest starts at 0, a zero strength is never
// taken.
Trail::Trail(const Picture& empty)
    : traced(empty),
      strongest(static_cast<size_t>(empty.width) * static_cast<size_t>(empty.height), 0) {}

void Trail::add(const Picture& frame, const std::vector<uint8_t>& strength) {
    for (size_t i = 0; i < strongest.size() && i < strength.size(); ++i) {
        // Strict comparison: on a tie the earlier frame's colour stays.
        if (strength[i] > strongest[i]) {
            strongest[i] = strength[i];
            for (size_t c = 0; c < 3; ++c) {
                traced.rgb[i * 3 + c] = frame.rgb[i * 3 + c];
            }
        }
    }
}

std::vector<uint8_t> Trail::mask(int threshold) const {
    std::vector<uint8_t> held(strongest.size(), 0);
    for (size_t i = 0; i < strongest.size(); ++i) {
        // Same strict test as over, so over recolours exactly the pixels this marks.
        held[i] = strongest[i] > threshold ? 1 : 0;
    }
    return held;
}

Picture Trail::over(const Picture& base, int threshold) const {
    Picture out = base;
    for (size_t i = 0; i < strongest.size(); ++i) {
        if (strongest[i] > threshold) {
            for (size_t c = 0; c < 3; ++c) {
                out.rgb[i * 3 + c] = traced.rgb[i * 3 + c];
            }
        }
    }
    return out;
}

PixelBox maskExtent(const std::vector<uint8_t>& mask, int width, int height) {
    std::vector<int> columns(static_cast<size_t>(width), 0);
    std::vector<int> rows(static_cast<size_t>(height), 0);
    int total = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // mask must hold width * height bytes.
            if (mask[static_cast<size_t>(y) * static_cast<size_t>(width) +
                     static_cast<size_t>(x)] != 0) {
                ++columns[static_cast<size_t>(x)];
                ++rows[static_cast<size_t>(y)];
                ++total;
            }
        }
    }
    if (total == 0) {
        return {};
    }
    // With 1000 held pixels, trim is 40: the left edge is the first column where the count from
    // the left exceeds 40. Under 25 held pixels trim is 0 and the box is the plain extent.
    const int trim = total / 25;
    return {firstPast(columns, trim), firstPast(rows, trim), lastPast(columns, trim) + 1,
            lastPast(rows, trim) + 1};
}

PixelBox cellCrop(const PixelBox& wanted, int frameWidth, int frameHeight, int cellWidth,
                  int cellHeight, int minWidth) {
    // A 160 x 120 cell gives 4/3.
    const double ratio = static_cast<double>(cellWidth) / cellHeight;
    double cx = frameWidth / 2.0;
    double cy = frameHeight / 2.0;
    double w = minWidth;
    if (!wanted.empty()) {
        cx = (wanted.left + wanted.right) / 2.0;
        cy = (wanted.top + wanted.bottom) / 2.0;
        // The width must hold the box's width grown by 1.2 and its height grown by 1.2, converted
        // to width. A 100 x 150 box at 4/3 with minWidth 200 gives max(200, 120, 240) = 240, so h
        // = 180.
        w = std::max({w, wanted.width() * 1.2, wanted.height() * 1.2 * ratio});
    }
    double h = w / ratio;
    // Shrinks keeping the ratio: w = 900 in an 800 x 450 frame gives h = 675, cut to 450, so w =
    // 600.
    if (h > frameHeight) {
        h = frameHeight;
        w = h * ratio;
    }
    if (w > frameWidth) {
        w = frameWidth;
        h = w / ratio;
    }
    // Because w and h now fit, the upper bounds are at least 0 and the crop slides inside the
    // frame rather than shrinking.
    const double left = std::clamp(cx - w / 2.0, 0.0, frameWidth - w);
    const double top = std::clamp(cy - h / 2.0, 0.0, frameHeight - h);
    const int l = static_cast<int>(std::lround(left));
    const int t = static_cast<int>(std::lround(top));
    return {l, t, l + static_cast<int>(std::lround(w)), t + static_cast<int>(std::lround(h))};
}

ContactSheet::ContactSheet(int columnCount, int rowCount, int cellW, int cellH, int captionH,
                           const Font* captionFont)
    : columns(columnCount),
      cellWidth(cellW),
      cellHeight(cellH),
      captionHeight(captionH),
      font(captionFont) {
    sheet.width = columns * cellWidth;
    sheet.height = rowCount * (cellHeight + captionHeight);
    // Everything starts grey; drawScaled overwrites each placed cell, and caption strips stay grey
    // under the letters.
    sheet.rgb.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height) * 3,
                     kStripGrey);
}

void ContactSheet::place(int index, const Picture& picture, const PixelBox& crop,
                         const std::string& caption) {
    // With 8 columns, a 120-pixel cell and an 18-pixel strip, index 10 is column 2, row 1: left
    // 320, top 138.
    const int left = (index % columns) * cellWidth;
    const int top = (index / columns) * (cellHeight + captionHeight);
    // Indices past the last row are ignored, and an empty crop leaves the cell grey.
    if (top + cellHeight + captionHeight > sheet.height || crop.empty()) {
        return;
    }
    drawScaled(left, top, picture, crop);
    drawCaption(left, top + cellHeight, caption);
}

// Each cell pixel is the mean of kSamples x kSamples bilinear samples over
// its footprint in the crop, so shrinking averages and enlarging stays smooth.
void ContactSheet::drawScaled(int left, int top, const Picture& picture, const PixelBox& crop) {
    // Crop pixels per cell pixel: a 600-wide crop into 160 gives 3.75.
    const float sx = static_cast<float>(crop.width()) / static_cast<float>(cellWidth);
    const float sy = static_cast<float>(crop.height()) / static_cast<float>(cellHeight);
    for (int y = 0; y < cellHeight; ++y) {
        for (int x = 0; x < cellWidth; ++x) {
            float sum[3] = {0, 0, 0};
            for (int j = 0; j < kSamples; ++j) {
                for (int i = 0; i < kSamples; ++i) {
                    // With kSamples 4 the offsets within the cell pixel are 0.125, 0.375, 0.625
                    // and 0.875.
                    const float px = static_cast<float>(crop.left) +
                                     (static_cast<float>(x) + (i + 0.5f) / kSamples) * sx;
                    const float py = static_cast<float>(crop.top) +
                                     (static_cast<float>(y) + (j + 0.5f) / kSamples) * sy;
                    float colour[3];
                    bilinear(picture, px, py, colour);
                    for (size_t c = 0; c < 3; ++c) {
                        sum[c] += colour[c];
                    }
                }
            }
            const size_t d = at(sheet, left + x, top + y);
            for (size_t c = 0; c < 3; ++c) {
                sheet.rgb[d + c] = static_cast<uint8_t>(
                    std::lround(sum[c] / static_cast<float>(kSamples * kSamples)));
            }
        }
    }
}

// The font's glyphs are read straight from its one-channel grid (top row
// first, each byte the letter's coverage), scaled so a character cell is the
// strip's height, or narrower when the caption would not fit the cell.
void ContactSheet::drawCaption(int left, int top, const std::string& caption) {
    if (font == nullptr || !font->pixels || caption.empty()) {
        return;
    }
    const uint8_t* grid = font->pixels.get();
    float textWidth = 0;
    for (const char ch : caption) {
        textWidth += static_cast<float>(font->widths[static_cast<uint8_t>(ch)]);
    }
    const float margin = 4.0f;
    float scale = static_cast<float>(captionHeight) / static_cast<float>(font->cellHeight);
    // The smaller of the height fit and the width fit wins: a font cell 12 high in an 18 strip
    // gives 1.5, but 120 font pixels of text in 160 - 8 gives 1.267. Zero total width makes the
    // width fit infinite, so the height fit stays.
    scale = std::min(scale, (static_cast<float>(cellWidth) - 2 * margin) / textWidth);
    float pen = static_cast<float>(left) + (static_cast<float>(cellWidth) - textWidth * scale) / 2;
    const float glyphTop =
        static_cast<float>(top) +
        (static_cast<float>(captionHeight) - static_cast<float>(font->cellHeight) * scale) / 2;
    for (const char ch : caption) {
        const auto c = static_cast<uint8_t>(ch);
        const float advance = static_cast<float>(font->widths[c]) * scale;
        // Characters outside the grid advance the pen but draw nothing.
        if (c < font->firstChar || uint32_t{c} - font->firstChar >= font->columns * font->rows) {
            pen += advance;
            continue;
        }
        const uint32_t cell = c - font->firstChar;
        // Glyph origin in the font image; cells run left to right, columns to a row.
        const uint32_t gx0 = (cell % font->columns) * font->cellWidth;
        const uint32_t gy0 = (cell / font->columns) * font->cellHeight;
        const int x0 = static_cast<int>(std::floor(pen));
        const int x1 = static_cast<int>(std::ceil(pen + advance));
        // Spans the whole strip; samples outside the glyph add nothing.
        for (int y = top; y < top + captionHeight; ++y) {
            // Clipped to the cell so long captions do not spill into the neighbouring cell.
            for (int x = std::max(x0, left); x < std::min(x1, left + cellWidth); ++x) {
                float cover = 0;
                for (int j = 0; j < kSamples; ++j) {
                    for (int i = 0; i < kSamples; ++i) {
                        // Undoes the pen offset and the scale to map a sheet sample into glyph
                        // pixels, read by truncation.
                        const float gx =
                            (static_cast<float>(x) + (i + 0.5f) / kSamples - pen) / scale;
                        const float gy =
                            (static_cast<float>(y) + (j + 0.5f) / kSamples - glyphTop) / scale;
                        // Skipped samples still count in the divisor below, so glyph edges fade.
                        if (gx < 0 || gy < 0 || gx >= static_cast<float>(font->widths[c]) ||
                            gy >= static_cast<float>(font->cellHeight)) {
                            continue;
                        }
                        const size_t texel =
                            (gy0 + static_cast<uint32_t>(gy)) * size_t{font->imageWidth} + gx0 +
                            static_cast<uint32_t>(gx);
                        cover += static_cast<float>(grid[texel]) / 255.0f;
                    }
                }
                cover /= static_cast<float>(kSamples * kSamples);
                const size_t d = at(sheet, x, y);
                for (size_t k = 0; k < 3; ++k) {
                    const float under = static_cast<float>(sheet.rgb[d + k]);
                    // Cover 0 keeps the ground, 1 gives kInk, and values between blend linearly.
                    sheet.rgb[d + k] =
                        static_cast<uint8_t>(std::lround(under + (kInk[k] - under) * cover));
                }
            }
        }
        // The pen moves by the scaled width whether or not the glyph was clipped.
        pen += advance;
    }
}
