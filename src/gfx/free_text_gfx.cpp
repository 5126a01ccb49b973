/*
 * Places text at a fraction of the camera's layout frame: positioned text runs its lines downward
 * from that point, while after clear they stack upward from the lower-left corner.
 */
#include "gfx/free_text_gfx.h"

FreeTextGfx::FreeTextGfx() : TextGfx(defaultFontIndex()) {}

FreeTextGfx::~FreeTextGfx() = default;

void FreeTextGfx::layout(Camera* camera) {
    const LayoutFrame f = layoutFrame(*camera);
    right = f.right;
    down = positioned ? f.up.negated() : f.up;
    origin = f.origin + f.width * x + f.height * y;
    glyphSize = static_cast<float>(useFixedSize ? fixedSize : f.height.length() * relativeSize);
}

void FreeTextGfx::setPosition(double newX, double newY) {
    x = newX;
    y = newY;
    positioned = true;
}

void FreeTextGfx::clear() {
    x = 0.0;
    y = 0.0;
    positioned = false;
}
