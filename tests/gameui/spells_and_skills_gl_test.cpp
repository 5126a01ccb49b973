// The spell book and the skills dialog drawn through the window's frame on
// the generated content under Xvfb: their nearly invisible hot areas are
// found by the picking read-back, a spell dragged from the book lands on the
// shortcut under its icon, and pictures of both are left in the working
// directory.

#include <gtest/gtest.h>

#include "gameui/dialog_gl_fixture.h"

namespace {

using namespace gamewindow;

class DialogsGl : public DialogGlFixture {
protected:
    void SetUp() override {
        DialogGlFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Every frame of 100 ms reads back what lies under the mouse.
        window().pickInterval = 0.05;
        for (DialogGfx* dialog : ui().allDialogs()) {
            dialog->hide();
        }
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

    pointAtCentre(*book.rowButtons[0]);
    frame();
    frame();
    ASSERT_EQ(window().pickedObjId, static_cast<uint32_t>(book.rowButtons[0]->getObjId()));

    MouseState mouse = window().mouse;
    mouse.leftDown = true;
    ui().mouseDown(mouse);
    ASSERT_TRUE(book.isDraggingSpell());

    // The icon hangs above and left of the cursor, never under it.
    ButtonGfx& tenth = *ui().spellShortcutButtons[9];
    pointAtCentre(tenth);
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

    pointAtCentre(*skills.skillDownArrows[3]);
    frame();
    frame();
    EXPECT_EQ(window().pickedObjId, static_cast<uint32_t>(skills.skillDownArrows[3]->getObjId()));
    EXPECT_FALSE(skills.pretendBox.hidden);
    EXPECT_TRUE(savePicture("skills_dialog.png"));
}

}  // namespace
