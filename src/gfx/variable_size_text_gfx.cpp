/*
 * Lays out a widget's text at the largest glyph size at which every line fits the rectangle from
 * (x0, y0) to (x1, y1) of the camera's layout frame. layout measures the line count and widest
 * line in glyph widths from the font, then sets origin, right, down and glyphSize, aligning the
 * block along the axis with room to spare.
 */
#include "gfx/variable_size_text_gfx.h"

#include "gfx/font.h"

#include <algorithm>

namespace {

// Share of the space left over that goes before the text; unknown codes centre.
double alignFactor(int32_t code) {
    // Code 0 puts all spare space before the text, 2 puts none, and any other code puts half; with
    // 10 units spare, code 0 shifts the text by 10.
    switch (code) {
        case 0:
            return 1.0;
        case 2:
            return 0.0;
        default:
            return 0.5;
    }
}

}  // namespace

VariableSizeTextGfx::VariableSizeTextGfx() = default;

VariableSizeTextGfx::~VariableSizeTextGfx() = default;

void VariableSizeTextGfx::layout(Camera* camera) {
    // Line count and widest line in cell widths; colour codes take no room.
    uint64_t lines = 1;
    double maxW = 0.0;
    double lineW = 0.0;
    for (uint64_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == 1) {
            i += 5;
            continue;
        }
        if (c == '\n') {
            ++lines;
            lineW = 0.0;
        } else if (font != nullptr) {
            lineW += font->glyphWidth(c);
            maxW = std::max(maxW, lineW);
        }
        ++i;
    }

    const LayoutFrame f = layoutFrame(*camera);
    const Vec3d& u = f.up;
    origin = f.origin + f.width * x0 + f.height * y0;
    right = f.right;
    down = u.negated();

    const double availH = (y1 - y0) * f.height.length();
    const double availW = (x1 - x0) * f.width.length();
    const auto lineCount = static_cast<double>(lines);
    // Picks the tighter axis. Example: availW 100 and maxW 10 give 10 per cell; availH 20 over 3
    // lines gives 6.67. Height limits, so glyphSize is 6.67 and the 33.3 units of spare width are
    // shared out by hAlign.
    if (availW / maxW > availH / lineCount) {
        glyphSize = static_cast<float>(availH / lineCount);
        origin += right * ((availW - maxW * glyphSize) * alignFactor(hAlign));
    } else {
        glyphSize = static_cast<float>(availW / maxW);
        origin += u * ((availH - lineCount * glyphSize) * alignFactor(vAlign));
    }
    origin += u * ((lineCount - 1) * glyphSize);
}
