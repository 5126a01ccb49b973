#pragma once

#include "gfx/constrained_text_gfx.h"

// Text at the largest glyph size at which every line fits its rectangle,
// the block of lines aligned in it (the default text of widgets).
class VariableSizeTextGfx : public ConstrainedTextGfx {
public:
    VariableSizeTextGfx();
    ~VariableSizeTextGfx() override;

    void layout(Camera* camera) override;
};
