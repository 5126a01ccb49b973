/*
 * Keeps the text rectangle as frame fractions; a raised anchor forces top alignment so the text
 * starts right under the anchor.
 */
#include "gfx/constrained_text_gfx.h"

ConstrainedTextGfx::ConstrainedTextGfx() : TextGfx(defaultFontIndex()) {}

ConstrainedTextGfx::~ConstrainedTextGfx() = default;

void ConstrainedTextGfx::setRect(double left, double bottom, double rightEdge, double top) {
    x0 = left;
    y0 = bottom;
    x1 = rightEdge;
    y1 = top;
}

void ConstrainedTextGfx::setAnchorRaised(const Vec3d& position, double width, double height) {
    TextGfx::setAnchorRaised(position, width, height);
    vAlign = 0;
}
