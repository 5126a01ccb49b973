#pragma once

// The in-game interface's fixture: the world fixture of the handler tests
// with the real interface installed in place of the recording one. Nothing
// is built with GL, so widgets keep their texts, colours, crops and hidden
// flags for the tests to read.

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
};
