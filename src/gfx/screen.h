#pragma once

#include "gfx/input_listener.h"

class LabelGfx;

// What the window drives of a screen: the operations the run loop calls on
// the current screen, besides the window input of InputListener. The screen
// framework's Screen (ui/screen.h) is its one derived class; the window
// holds screens through this base so the graphics library needs nothing of
// the widget kit.
class ScreenBase : public InputListener {
public:
    bool mouseDown(MouseState& /*mouse*/) override { return false; }
    bool mouseUp(MouseState& /*mouse*/) override { return false; }
    bool mouseWheel(MouseState& /*mouse*/, int /*notches*/) override { return false; }
    bool mouseMove(MouseState& /*mouse*/) override { return false; }
    bool doubleClick(MouseState& /*mouse*/) override { return false; }
    bool keyDown(uint64_t /*vk*/, KeyState& /*keys*/) override { return false; }
    bool charTyped(char /*c*/, KeyState& /*keys*/) override { return false; }

    // Once, by the owner, before the screen is first entered.
    virtual void build() {}
    // Once per frame while current.
    virtual void update() {}
    // In the shadow pass (when it draws) and in the main pass.
    virtual void draw() {}
    // Once per frame, after picking: the 2D layer.
    virtual void drawOverlay() {}
    // A sub-screen that returns true is removed by its parent.
    [[nodiscard]] virtual bool isFinished() { return false; }
    // When the screen becomes current / stops being current (and at quit).
    virtual void onEnter() {}
    virtual void onLeave() {}
    virtual void onButtonClicked(LabelGfx* widget) = 0;
    virtual bool onEnterPressed() = 0;
};
