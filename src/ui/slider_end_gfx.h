#pragma once

#include "ui/label_gfx.h"

struct MouseState;

// A slider: a thumb (image 304) moving along a horizontal or vertical track,
// holding a position from 0 (left or bottom) to 1. The widget's own
// rectangle is the thumb; setRect gives the track.
class SliderEndGfx : public LabelGfx {
public:
    static constexpr int kThumbImageId = 304;

    // A thumb size (half the thumb's length as a fraction of the track)
    // outside 0..1 becomes 0.1.
    SliderEndGfx(Camera* camera, GlWindow* window, bool vertical, double thumbSize);
    ~SliderEndGfx() override;

    // The track; places the thumb for the current position.
    void setRect(float newX0, float newY0, float newX1, float newY1) override;
    // Moves by notches x wheelStep, clamped to 0..1; always true.
    virtual bool scroll(MouseState& mouse, int notches);
    // A pointer movement in window fractions (dy upward); each only moves a
    // slider of its own orientation.
    virtual void dragX(double dx);
    virtual void dragY(double dy);
    // The id is the thumb's.
    [[nodiscard]] virtual bool ownsObjId(int id) const;

    // Clamped to 0..1; places the thumb.
    void setPosition(double newPosition);
    void placeThumb();

    bool vertical;
    double trackStart = 0.0;
    double trackEnd = 1.0;
    double thumbSize;
    double position = 0.0;
    double wheelStep = 0.05;

protected:
    // Follows a pointer movement of d along the track.
    void follow(double d);
};
