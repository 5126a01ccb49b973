#pragma once

#include "gfx/text_gfx.h"

// Text that starts at a point of its frame, at a size relative to the frame
// height or a fixed world size (the window's debug overlay).
class FreeTextGfx : public TextGfx {
public:
    FreeTextGfx();
    ~FreeTextGfx() override;

    void layout(Camera* camera) override;
    // Lines go down from the point (fractions of the frame, y from the bottom).
    void setPosition(double newX, double newY);
    // Lines stack upward from the lower-left corner.
    void clear();

    bool positioned = true;
    double x = 0.5;
    double y = 0.5;
};
