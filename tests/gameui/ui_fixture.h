#pragma once

// The in-game interface's fixture: the world fixture of the handler tests
// with the real interface installed in place of the recording one. Nothing
// is built with GL, so widgets keep their texts, colours, crops and hidden
// flags for the tests to read, and the pointer is put over a widget by
// naming its id, as the picking pass would.

#include <gtest/gtest.h>

#include "gameui/game_ui_screen.h"
#include "session/handler_fixture.h"

class UiTest : public WorldHandlerFixture {
protected:
    void SetUp() override {
        GameUiScreen::install();
        WorldHandlerFixture::SetUp();
    }

    void TearDown() override {
        WorldHandlerFixture::TearDown();
        setGameUiFactory({});
    }

public:
    GameUiScreen& screen() { return static_cast<GameUiScreen&>(game->interface()); }

    // The pointer over the widget of that id.
    void pointAt(int id) { window.pickedObjId = static_cast<uint32_t>(id); }
    void pointAt(const LabelGfx& widget) { pointAt(widget.getObjId()); }

    // The mouse at viewport pixel (x, y) from the top left, the left button
    // down or up; the window's mouse too.
    MouseState mouseAt(int x, int y, bool left) {
        MouseState m;
        m.x = x;
        m.y = y;
        m.leftDown = left;
        window.mouse = m;
        return m;
    }

    // A left press and release over a child, as the screen hands them on.
    void click(DialogGfx& dialog, LabelGfx& child) {
        pointAt(child);
        MouseState mouse;
        mouse.leftDown = true;
        dialog.mouseDown(mouse);
        mouse.leftDown = false;
        dialog.mouseUp(mouse);
    }
};

// The interface with the own player entered into the world at (10.5, 10.5)
// on the flat map. A derived SetUp returns at once on a fatal failure here.
class InWorldUiTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        enterWorldAt(Vec3d(10.5, kGround, 10.5));
    }
};
