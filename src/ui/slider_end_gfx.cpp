/*
 * Moves a slider thumb along a track. setRect records the track from the two edges of the slider's
 * orientation, and placeThumb turns position into the thumb's rectangle through LabelGfx::setRect.
 * Wheel notches and pointer drags change position through setPosition, which clamps it to 0..1 and
 * places the thumb again.
 */
#include "ui/slider_end_gfx.h"

#include <algorithm>

namespace {
constexpr double kDefaultThumbSize = 0.1;

double clampUnit(double v) {
    return std::clamp(v, 0.0, 1.0);
}
}  // namespace

SliderEndGfx::SliderEndGfx(Camera* camera_, GlWindow* window_, bool vertical_, double thumbSize_)
    : LabelGfx(camera_, window_, kThumbImageId),
      vertical(vertical_),
      thumbSize(thumbSize_ > 1.0 || thumbSize_ < 0.0 ? kDefaultThumbSize : thumbSize_) {}

SliderEndGfx::~SliderEndGfx() = default;

void SliderEndGfx::setRect(float newX0, float newY0, float newX1, float newY1) {
    x0 = newX0;
    y0 = newY0;
    x1 = newX1;
    y1 = newY1;
    trackStart = vertical ? newY0 : newX0;
    trackEnd = vertical ? newY1 : newX1;
    placeThumb();
}

void SliderEndGfx::placeThumb() {
    const double length = trackEnd - trackStart;
    const double centre = trackStart + position * length;
    // Track 0.2..0.6 (length 0.4), position 0.5, thumbSize 0.1: the centre is 0.4 and the thumb
    // spans 0.36..0.44.
    const auto low = static_cast<float>(centre - length * thumbSize);
    const auto high = static_cast<float>(centre + length * thumbSize);
    if (vertical) {
        LabelGfx::setRect(x0, low, x1, high);
    } else {
        LabelGfx::setRect(low, y0, high, y1);
    }
}

void SliderEndGfx::setPosition(double newPosition) {
    position = clampUnit(newPosition);
    placeThumb();
}

bool SliderEndGfx::scroll(MouseState& /*mouse*/, int notches) {
    // Negative notches move toward 0; the clamp stops a large count at an end.
    setPosition(position + notches * wheelStep);
    return true;
}

void SliderEndGfx::follow(double d) {
    const double length = trackEnd - trackStart;
    // A track without length has no position to follow.
    if (length == 0.0) {
        return;
    }
    // The drag is added in track units: at position 0.25 on a track of length 0.4, d = 0.1 gives
    // (0.1 + 0.1) / 0.4 = 0.5.
    setPosition((d + position * length) / length);
}

void SliderEndGfx::dragX(double dx) {
    if (!vertical) {
        follow(dx);
    }
}

void SliderEndGfx::dragY(double dy) {
    if (vertical) {
        follow(dy);
    }
}

bool SliderEndGfx::ownsObjId(int id) const {
    // Only the thumb's own id counts as the slider's.
    return id == getObjId();
}
