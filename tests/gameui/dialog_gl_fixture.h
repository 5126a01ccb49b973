#pragma once

// The real interface over the window fixture's game screen, and the probes
// its GL tests share: the mouse put where a player would put it, and the
// share of an area's pixels a dialog changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gameui/game_ui_screen.h"
#include "session/game_window_fixture.h"

namespace gamewindow {

// Window fractions (x from the left, y from the bottom).
struct Area {
    double x0, y0, x1, y1;
};

// The mouse over window pixel (x, y), y counted from the bottom, as the
// window's events would leave it: in viewport pixels from the top, and in
// client pixels.
inline void pointAtPixel(int x, int y) {
    GlWindow& w = process().window;
    MouseState& mouse = w.mouse;
    mouse.x = x - w.viewportX;
    mouse.y = process().camera.viewportHeight - 1 - (y - w.viewportY);
    mouse.clientX = x;
    mouse.clientY = w.height - 1 - y;
}

// The mouse at window fractions (y from the bottom).
inline void pointAt(double fx, double fy) {
    const GlWindow& w = process().window;
    pointAtPixel(static_cast<int>(fx * w.width), static_cast<int>(fy * w.height));
}

// The mouse over the centre of a widget, whose place is in fractions of the
// viewport.
inline void pointAtCentre(const LabelGfx& widget) {
    const GlWindow& w = process().window;
    const Camera& view = process().camera;
    const int x = static_cast<int>((widget.getX0() + widget.getX1()) * 0.5f *
                                   static_cast<float>(view.viewportWidth));
    const int y = static_cast<int>((widget.getY0() + widget.getY1()) * 0.5f *
                                   static_cast<float>(view.viewportHeight));
    pointAtPixel(w.viewportX + x, w.viewportY + y);
}

// The window fixture's game screen with the real interface in place of the
// recording one. A derived SetUp returns at once on a fatal failure here.
class DialogGlFixture : public GameWindowFixture {
protected:
    void SetUp() override {
        GameUiScreen::install();
        GameWindowFixture::SetUp();
    }

    void TearDown() override {
        GameWindowFixture::TearDown();
        setGameUiFactory({});
    }

    // The share of an area's pixels in the last frame whose colour moved from
    // the reference (RGBA bytes, bottom row first) by more than 24 summed over
    // red, green and blue.
    static double changedShare(const Area& a, const std::vector<uint8_t>& reference) {
        const std::vector<uint8_t> now = colours();
        const int w = window().width;
        const int h = window().height;
        int changed = 0;
        int total = 0;
        for (int y = static_cast<int>(a.y0 * h); y < static_cast<int>(a.y1 * h); ++y) {
            for (int x = static_cast<int>(a.x0 * w); x < static_cast<int>(a.x1 * w); ++x) {
                const size_t at =
                    (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                int difference = 0;
                for (size_t c = 0; c < 3; ++c) {
                    difference += std::abs(int{now[at + c]} - int{reference[at + c]});
                }
                changed += difference > 24 ? 1 : 0;
                ++total;
            }
        }
        return total == 0 ? 0.0 : static_cast<double>(changed) / total;
    }

    // The interface as a session starts it, less the help dialog it opens
    // with, so that only the dialog under test will cover the world.
    void resetWithoutHelp() {
        ui().resetInterface();
        ui().helpDialog.hide();
    }

    // Two frames, the second of which is kept as `bare`.
    void keepBare() {
        frame();
        frame();
        bare = colours();
    }

    // Most of the dialog's place changed from `bare`, a strip beside it did
    // not.
    void expectDrawnOnlyAt(const Area& place, const Area& beside) {
        EXPECT_GT(changedShare(place, bare), 0.5);
        EXPECT_LT(changedShare(beside, bare), 0.05);
    }

public:
    GameUiScreen& ui() { return static_cast<GameUiScreen&>(game->interface()); }

    // The world before the dialog under test showed (RGBA bytes, bottom row
    // first).
    std::vector<uint8_t> bare;
};

}  // namespace gamewindow
