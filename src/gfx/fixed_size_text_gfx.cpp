#include "gfx/fixed_size_text_gfx.h"

#include "gfx/font.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t kColorCode = 1;

bool isSpace(uint8_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Index of the first line break that is not a byte of a colour code.
size_t firstLineBreak(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == kColorCode) {
            i += 5;
        } else if (c == '\n') {
            return i;
        } else {
            ++i;
        }
    }
    return std::string::npos;
}

}  // namespace

FixedSizeTextGfx::FixedSizeTextGfx(double size) {
    relativeSize = size;
}

FixedSizeTextGfx::~FixedSizeTextGfx() = default;

void FixedSizeTextGfx::setText(const std::string& newText) {
    fullText = newText;
}

std::string FixedSizeTextGfx::getText() const {
    return fullText;
}

uint64_t FixedSizeTextGfx::wrap(double availW, uint64_t maxLines) {
    uint64_t pos = 0;
    uint64_t lines = 1;
    double lineW = 0.0;
    auto glyphW = [this](uint8_t c) {
        return static_cast<double>(font->glyphWidth(c) * glyphSize);
    };
    while (pos < text.size()) {
        if (lines > maxLines) {
            if (!keepLastLines) {
                text.resize(pos);
                break;
            }
            const size_t lineBreak = firstLineBreak(text);
            // With no break before pos (no line fits at all) nothing can be kept.
            if (lineBreak == std::string::npos || lineBreak >= pos) {
                text.resize(lineBreak == std::string::npos ? std::min<uint64_t>(pos, text.size())
                                                           : 0);
                break;
            }
            text.erase(0, lineBreak + 1);
            pos -= lineBreak + 1;
            --lines;
        }
        const auto c = static_cast<uint8_t>(text[pos]);
        if (c == kColorCode) {
            pos += 5;
            continue;
        }
        if (c == '\n') {
            ++lines;
            lineW = 0.0;
            ++pos;
            continue;
        }
        const auto wordW = static_cast<float>(glyphSize * font->wordWidth(text, pos));
        if (lineW + wordW <= availW) {
            lineW += wordW;
            pos += font->wordLength(text, pos);
            continue;
        }
        if (isSpace(c)) {
            text[pos] = '\n';
            continue;
        }
        if (wordW > availW) {
            const double hyphenW = glyphW('-');
            double g = glyphW(c);
            // On a line that already holds something the word starts afresh on
            // the next one; an empty line always takes at least one character,
            // so even a rectangle too narrow for one glyph ends the wrap.
            if (lineW > 0.0 && lineW + hyphenW + g > availW) {
                text.insert(pos, 1, '\n');
                continue;
            }
            bool kept = false;
            while (pos < text.size() && (!kept || lineW + hyphenW + g < availW)) {
                lineW += g;
                kept = true;
                ++pos;
                while (pos < text.size() && static_cast<uint8_t>(text[pos]) == kColorCode) {
                    pos = std::min<uint64_t>(pos + 5, text.size());
                }
                g = pos < text.size() ? glyphW(static_cast<uint8_t>(text[pos])) : 0.0;
            }
            if (pos < text.size()) {
                text.insert(pos, "-\n");
                ++pos;
            }
            continue;
        }
        if (lineW > 0.0) {
            text.insert(pos, 1, '\n');
        } else {
            // Only a width that does not compare (not a number) gets here:
            // keep the word rather than break before it again and again.
            pos += std::max<uint64_t>(1, font->wordLength(text, pos));
        }
    }
    return lines;
}

void FixedSizeTextGfx::layout(Camera* camera) {
    text = fullText;
    const LayoutFrame box = layoutFrame(*camera);
    const Vec3d& w = box.width;
    const Vec3d& h = box.height;
    const double heightLen = h.length();
    const double availH = (y1 - y0) * heightLen;
    const double availW = (x1 - x0) * w.length();
    glyphSize = static_cast<float>(useFixedSize ? fixedSize : heightLen * relativeSize);

    // A glyph size that is zero, negative or not a number fits no line: the
    // text is then emptied rather than wrapped without end.
    uint64_t maxLines = 0;
    const double fit = availH / glyphSize;
    if (glyphSize > 0.0f && std::isfinite(glyphSize) && std::isfinite(availW) && fit >= 1.0) {
        maxLines = static_cast<uint64_t>(std::min(fit, 1.0e15));
    }
    uint64_t lines = 1;
    if (font == nullptr || maxLines == 0) {
        text.clear();
    } else if (!text.empty()) {
        lines = wrap(availW, maxLines);
    }

    const double f = useFixedSize ? fixedSize / heightLen : relativeSize;
    origin = box.origin + w * x0 + h * y1 - h * f;
    right = box.right;
    down = box.up.negated();

    lineOffsets.clear();
    if (font != nullptr && (hAlign == 0 || hAlign == 1)) {
        const double share = hAlign == 0 ? 1.0 : 0.5;
        for (uint64_t pos = 0; pos < text.size(); pos += font->lineLength(text, pos)) {
            lineOffsets.push_back(
                static_cast<float>((availW - font->lineWidth(text, pos) * glyphSize) * share));
        }
    }
    const double spare = availH - static_cast<double>(lines) * glyphSize;
    if (vAlign == 2) {
        origin -= h.normalized() * spare;
    } else if (vAlign == 1) {
        origin -= h.normalized() * (spare / 2);
    }
}
