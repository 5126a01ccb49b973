/*
 * Tints a button's image on each draw by a factor chosen from its state, and runs a short
 * darkening flash after each press. The flash takes precedence over held, held over focused, and
 * focused over hover.
 */
#include "ui/button_gfx.h"

#include "gfx/gl_window.h"

namespace {
// The flash length as the single-precision 0.1 it has always been compared with.
constexpr double kFlashSeconds = static_cast<double>(0.1f);
constexpr double kHeldFactor = 0.8;
constexpr double kFocusedFactor = 1.2;
constexpr double kHoverFactor = 1.1;
}  // namespace

ButtonGfx::ButtonGfx(Camera* camera_, GlWindow* window_, int imageId_)
    : LabelGfx(camera_, window_, imageId_) {
    // Restarting and then pausing leaves the timer stopped at zero, so applyTint sees no flash
    // until pressed resumes it.
    flashTimer.restart();
    flashTimer.pause();
}

ButtonGfx::~ButtonGfx() = default;

void ButtonGfx::beginDraw() {
    LabelGfx::beginDraw();
    applyTint();
}

void ButtonGfx::applyTint() {
    const int picked = pickedId();
    held = window->mouse.leftDown && picked == image.objId;
    double k = 1.0;
    if (flashTimer.isRunning()) {
        const double t = flashTimer.getSeconds();
        if (t < kFlashSeconds) {
            // The factor falls linearly: at t = 0 it is 0.2 * 0.1 + 0.8 = 0.82, at t = 0.05 it is
            // 0.81, and it nears 0.8 at the end.
            k = 0.2 * (kFlashSeconds - t) + kHeldFactor;
        } else {
            // On the frame the flash expires, k stays 1.0 even if the button is held or focused;
            // the state tints apply from the next draw.
            flashTimer.pause();
        }
    } else if (held) {
        k = kHeldFactor;
    } else if (focused) {
        k = kFocusedFactor;
    } else if (isPicked(picked)) {
        k = kHoverFactor;
    }
    lastFactor = k;
    image.setColor(color.r * k, color.g * k, color.b * k, color.a);
}

void ButtonGfx::pressed() {
    flashTimer.resume();
    flashTimer.restart();
}

int ButtonGfx::getObjId() const {
    return image.objId;
}
