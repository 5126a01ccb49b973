#include "gfx/free_text_gfx.h"

FreeTextGfx::FreeTextGfx() : TextGfx(defaultFontIndex()) {}

FreeTextGfx::~FreeTextGfx() = default;

void FreeTextGfx::layout(Camera* camera) {
    const Vec3d a = anchorOrigin(camera);
    const Vec3d w = anchorBottomRight(camera) - a;
    const Vec3d h = anchorTopLeft(camera) - a;
    Vec3d r;
    Vec3d u;
    viewDirections(*camera, r, u);
    right = r;
    down = positioned ? u.negated() : u;
    origin = a + w * x + h * y;
    glyphSize = static_cast<float>(useFixedSize ? fixedSize : h.length() * relativeSize);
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
