/*
 * Sets the label's text object to a FixedSizeTextGfx with a character size of 0.05.
 */
#include "ui/text_block_gfx.h"

#include "gfx/fixed_size_text_gfx.h"

namespace {
constexpr double kBlockCharSize = 0.05;
}  // namespace

TextBlockGfx::TextBlockGfx(Camera* camera_, GlWindow* window_, int imageId_)
    : LabelGfx(camera_, window_, imageId_) {
    text = std::make_unique<FixedSizeTextGfx>(kBlockCharSize);
}

TextBlockGfx::~TextBlockGfx() = default;
