// The spell book and the skills dialog drawn through the window's frame on
// the generated content under Xvfb: their nearly invisible hot areas are
// found by the picking read-back, a spell dragged from the book lands on the
// shortcut under its icon, and pictures of both are left in the working
// directory.

#include <gtest/gtest.h>

#include "gameui/game_ui_screen.h"
#include "session/game_window_fixture.h"

namespace {

using gamewindow::GameWindowFixture;

class DialogsGl : public GameWindowFixture {
protected:
    void SetUp() override {
        GameUiScreen::install();
        GameWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Every frame of 100 ms reads back what lies under the mouse.
        window().pickInterval = 0.05;
        for (DialogGfx* dialog : ui().allDialogs()) {
            dialog->hide();
        }
    }

    void TearDown() override {
        GameWindowFixture::TearDown();
        setGameUiFactory({});
    }

public:
    GameUiScreen& ui() { return static_cast<GameUiScreen&>(game->interface()); }

    // The mouse over the middle of a widget.
    void pointAt(const LabelGfx& widget) {
        const int w = camera().viewportWidth;
        const int h = camera().viewportHeight;
        const int x =
            static_cast<int>((widget.getX0() + widget.getX1()) * 0.5f * static_cast<float>(w));
        const int yUp =
            static_cast<int>((widget.getY0() + widget.getY1()) * 0.5f * static_cast<float>(h));
        MouseState& mouse = window().mouse;
        mouse.x = x;
        mouse.y = h - 1 - yUp;
        mouse.clientX = x + window().viewportX;
        mouse.clientY = window().height - 1 - (yUp + window().viewportY);
    }
};

using SpellsDialogGl = DialogsGl;
using SkillsDialogGl = DialogsGl;

TEST_F(SpellsDialogGl, aRowDraggedOverTheBarBindsTheShortcutUnderTheIcon) {
    game->player.learnSpell(13);
    game->player.learnSpell(15);
    game->player.intelligence = 30;
    SpellsDialog& book = ui().spellsDialog;
    book.show();
    book.setCircle(2);

    pointAt(*book.rowButtons[0]);
    frame();
    frame();
    ASSERT_EQ(window().pickedObjId, static_cast<uint32_t>(book.rowButtons[0]->getObjId()));

    MouseState mouse = window().mouse;
    mouse.leftDown = true;
    ui().mouseDown(mouse);
    ASSERT_TRUE(book.isDraggingSpell());

    // The icon hangs above and left of the cursor, never under it.
    ButtonGfx& tenth = *ui().spellShortcutButtons[9];
    pointAt(tenth);
    mouse = window().mouse;
    mouse.leftDown = true;
    ui().mouseMove(mouse);
    frame();
    frame();
    EXPECT_EQ(window().pickedObjId, static_cast<uint32_t>(tenth.getObjId()));
    EXPECT_TRUE(savePicture("spells_dialog_drag.png"));

    mouse.leftDown = false;
    ui().mouseUp(mouse);
    EXPECT_EQ(ui().altSpells[9], 13);
    EXPECT_FALSE(book.isDraggingSpell());
}

TEST_F(SkillsDialogGl, theArrowsArePickedOverThePicture) {
    game->player.setSkill(0, 57);
    game->player.setSelectedSkill(2);
    SkillsDialog& skills = ui().skillsDialog;
    skills.setScrollPosition(1.0);
    skills.show();

    pointAt(*skills.skillDownArrows[3]);
    frame();
    frame();
    EXPECT_EQ(window().pickedObjId, static_cast<uint32_t>(skills.skillDownArrows[3]->getObjId()));
    EXPECT_FALSE(skills.pretendBox.hidden);
    EXPECT_TRUE(savePicture("skills_dialog.png"));
}

}  // namespace
