#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/timer.h"
#include "gfx/camera.h"
#include "gfx/gl_window.h"
#include "support/common/manual_clock.h"
#include "ui/dialog_gfx.h"
#include "ui/screen.h"

// A window and camera without a context: tests set pickedObjId and the
// pointer record themselves. The viewport is 1000 x 1000 pixels so pointer
// moves read directly as thousandths of the window.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        camera.setViewport(1000, 1000);
        camera.update();
    }

    void pick(int id) { window.pickedObjId = static_cast<uint32_t>(id); }
    void pickNothing() { window.pickedObjId = 0xFFFFFFFF; }
    // Pointer at a viewport pixel with the given buttons.
    MouseState& pointer(int x, int y, bool left = false, bool right = false) {
        window.mouse.x = x;
        window.mouse.y = y;
        window.mouse.leftDown = left;
        window.mouse.rightDown = right;
        return window.mouse;
    }

    // Installed first so every timer below reads it.
    ManualClock clock;
    ControlledTimer frameClock;
    Camera camera{&frameClock, 0.0, 0.0, 10.0};
    GlWindow window{&camera, &frameClock};
};

// A dialog that records the children it was told were clicked and
// double-clicked, and can pass clicks on to a handler.
class RecordingDialog : public DialogGfx {
public:
    RecordingDialog(Camera* c, GlWindow* w) : DialogGfx(c, w, 1) {
        // The id the dialog would get from initialize.
        setObjId(image.objId);
    }
    void onChildClicked(LabelGfx* child) override {
        clicked.push_back(child);
        if (onClick) {
            onClick(child);
        }
    }
    void onChildDoubleClicked(LabelGfx* child) override { doubleClicked.push_back(child); }

    std::vector<LabelGfx*> clicked;
    std::vector<LabelGfx*> doubleClicked;
    std::function<void(LabelGfx*)> onClick;
};

// A screen that records the widgets clicked and the Enter presses.
class TestScreen : public Screen {
public:
    TestScreen(Camera* c, GlWindow* w) : Screen(c, w) {}
    void onButtonClicked(LabelGfx* widget) override { clicked.push_back(widget); }
    bool onEnterPressed() override {
        ++enterPresses;
        return enterResult;
    }
    [[nodiscard]] bool isFinished() override { return finished; }

    std::vector<LabelGfx*> clicked;
    int enterPresses = 0;
    bool enterResult = false;
    bool finished = false;
};
