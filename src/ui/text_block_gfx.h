#pragma once

#include "ui/label_gfx.h"

// A label whose text is word-wrapped at a fixed character size (0.05).
class TextBlockGfx : public LabelGfx {
public:
    TextBlockGfx(Camera* camera, GlWindow* window, int imageId);
    ~TextBlockGfx() override;
};
