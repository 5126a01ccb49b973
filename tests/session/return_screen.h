#pragma once

#include "ui/screen.h"

// A screen for a game screen to fall back to; it does nothing itself.
class ReturnScreen : public Screen {
public:
    using Screen::Screen;
    void onButtonClicked(LabelGfx* /*widget*/) override {}
    bool onEnterPressed() override { return false; }
};
