#pragma once

// The bag and character dialogs' fixture: the headless interface in the
// world after the game init, the clock a second on so that no request waits
// on a spacing counted from time 0, and the bag where the interface's layout
// puts it, under an id the pointer can name.

#include "gameui/ui_fixture.h"

// The id the tests give the bag dialog (GL would).
inline constexpr int kBagId = 5000;

class BagCharacterTest : public InWorldUiTest {
protected:
    void SetUp() override {
        InWorldUiTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        game->gameInitReceived = true;
        advance(1.0);
        game->worldClock.tick();
        screen().bagDialog.setObjId(kBagId);
        screen().bagDialog.setRect(0.62f, 0.12f, 0.96f, 0.438f);
    }
};
