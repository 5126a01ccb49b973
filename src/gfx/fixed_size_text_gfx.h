#pragma once

#include "gfx/constrained_text_gfx.h"

// Text at a set glyph size, wrapped word by word to its rectangle's width,
// with words wider than a line split by a '-'; shows the first (or, with
// keepLastLines, the last) lines that fit.
class FixedSizeTextGfx : public ConstrainedTextGfx {
public:
    explicit FixedSizeTextGfx(double size);
    ~FixedSizeTextGfx() override;

    // The whole text; the drawn text is wrapped from it at the next layout.
    void setText(const std::string& newText) override;
    [[nodiscard]] std::string getText() const override;
    void layout(Camera* camera) override;

    bool keepLastLines = false;
    std::string fullText;

private:
    // Wraps text in place to lines of availW world units and at most maxLines
    // lines; returns the number of lines kept.
    uint64_t wrap(double availW, uint64_t maxLines);
};
