// The system, help and death dialogs drawn over the world through the
// window's own frame on the generated content under Xvfb: their buttons
// answer the picking pass at their centres, and pictures of each are left
// in the working directory (gameui_system_dialog.png, gameui_help.png,
// gameui_death_revived.png).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gameui/dialog_gl_fixture.h"

namespace {

using namespace gamewindow;

class HelpDeathGl : public DialogGlFixture {
protected:
    // Only this dialog of the interface is shown.
    void showOnly(DialogGfx& dialog) {
        for (DialogGfx* other : ui().allDialogs()) {
            other->hide();
        }
        dialog.show();
    }

    // Each button, pointed at, is the object the picking pass finds.
    void expectPicked(const std::vector<std::pair<std::string, const ButtonGfx*>>& buttons) {
        for (const auto& [name, button] : buttons) {
            pointAtCentre(*button);
            frame();
            frame();
            EXPECT_EQ(window().pickedObjId, static_cast<uint32_t>(button->getObjId())) << name;
        }
    }
};

class SystemDialogGl : public HelpDeathGl {};
class HelpDialogGl : public HelpDeathGl {};
class DeathDialogGl : public HelpDeathGl {};

TEST_F(SystemDialogGl, buttonsArePickedAndDrawn) {
    SystemDialog& system = ui().systemDialog;
    showOnly(system);
    system.refreshSettings();
    expectPicked({{"Low", &system.lowButton},
                  {"Normal", &system.normalButton},
                  {"High", &system.highButton},
                  {"sound", &system.soundSwitch},
                  {"music", &system.musicSwitch},
                  {"whisper", &system.whisperSwitch},
                  {"shout", &system.shoutSwitch},
                  {"transparency", &system.transparencySwitch},
                  {"shadows", &system.shadowsSwitch},
                  {"Hot Keys", &system.hotKeysButton},
                  {"Logout", &system.logoutButton}});
    window().mouse = MouseState{};
    frame();
    EXPECT_TRUE(savePicture("gameui_system_dialog.png"));
}

TEST_F(HelpDialogGl, pagesTurnByButtonAndAreDrawn) {
    HelpDialog& help = ui().helpDialog;
    showOnly(help);
    expectPicked({{"<", &help.previousButton}, {">", &help.nextButton}});
    ASSERT_EQ(help.pageCounter.getText(), "1/3");
    window().mouse = MouseState{};
    frame();
    EXPECT_TRUE(savePicture("gameui_help.png"));
}

TEST_F(DeathDialogGl, revivedOffersBothButtons) {
    DeathDialog& death = ui().deathDialog;
    showOnly(death);
    // The frame step shows the dialog only while the player is dead.
    game->player.hp = 0;
    frame();
    frame();
    ASSERT_FALSE(death.hidden);
    ASSERT_TRUE(death.reviveButton.hidden);
    death.show(true);
    expectPicked({{"Recall", &death.recallButton}, {"Revive", &death.reviveButton}});
    window().mouse = MouseState{};
    frame();
    EXPECT_TRUE(savePicture("gameui_death_revived.png"));
}

}  // namespace
