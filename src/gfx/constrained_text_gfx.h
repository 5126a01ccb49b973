#pragma once

#include "gfx/text_gfx.h"

// Text placed in a rectangle of its frame (fractions, y upward) with
// horizontal (0 right, 1 centre, 2 left) and vertical (0 top, 1 centre,
// 2 bottom) alignment codes.
class ConstrainedTextGfx : public TextGfx {
public:
    ConstrainedTextGfx();
    ~ConstrainedTextGfx() override;

    void setRect(double left, double bottom, double rightEdge, double top);
    // A world frame hanging below the anchor, with the text at its top.
    void setAnchorRaised(const Vec3d& position, double width, double height) override;

    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 1.0;
    double y1 = 1.0;
    int32_t hAlign = 1;
    int32_t vAlign = 1;
};
