// The spell book on a headless game screen with the real interface: which
// spells a page lists and at what cost, turning pages, casting from a row and
// dragging a spell onto an ALT shortcut.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gameui/ui_fixture.h"
#include "scene/environment.h"
#include "scene/spell/spell.h"
#include "world/weapon.h"

namespace {

// No widget carries this id.
constexpr uint32_t kNothing = ShaderMgr::kMaxObjId + 1;

class SpellsDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Labels get their ids when built with GL; the rows' buttons have theirs.
        for (auto& icon : book().rowIcons) {
            // Without this copy a picked icon id would match no label, and a press on an icon
            // would reach no row.
            icon->setObjId(icon->image.objId);
        }
        // No widget has this value, so nothing is under the mouse until a test points at
        // something.
        window.pickedObjId = kNothing;
    }

public:
    SpellsDialog& book() { return screen().spellsDialog; }

    void learn(const std::vector<uint32_t>& ids) {
        for (uint32_t id : ids) {
            game->player.learnSpell(id);
        }
    }

    // The spells the shown rows hold, top first.
    std::vector<int32_t> shownSpells() {
        // Hidden rows are skipped, so the result holds only the rows in use, in row order.
        std::vector<int32_t> shown;
        for (size_t i = 0; i < SpellsDialog::kRows; ++i) {
            if (!book().rowButtons[i]->hidden) {
                shown.push_back(book().rowSpells[i]);
            }
        }
        return shown;
    }

    // A left press at the pointed widget, then a release at another.
    void pressAndRelease(const LabelGfx& pressed, const LabelGfx* released) {
        // The book is driven directly, not through the screen: a press, a move with the button
        // still held, then the release over released or, for null, over nothing.
        MouseState mouse;
        mouse.leftDown = true;
        pointAt(pressed);
        book().mouseDown(mouse);
        book().mouseMove(mouse);
        if (released != nullptr) {
            pointAt(*released);
        } else {
            // kNothing makes the release fall on no widget.
            window.pickedObjId = kNothing;
        }
        mouse.leftDown = false;
        book().mouseUp(mouse);
    }

    std::string lastSystemMessage() {
        // Empty when no system message has been shown yet.
        return screen().systemMessages.empty() ? "" : screen().systemMessages.back().text;
    }
};

TEST_F(SpellsDialogTest, listsKnownUsableSpellsWithoutGaps) {
    // 16 needs INT 25 and 19 is a spare id: neither takes a row.
    learn({13, 15, 16, 19});
    // INT 24 is one short of spell 16's 25, so only 13 and 15 fill rows 0 and 1, and row 2's icon
    // stays hidden.
    game->player.intelligence = 24;
    book().show();
    book().setCircle(2);

    EXPECT_EQ(shownSpells(), (std::vector<int32_t>{13, 15}));
    EXPECT_EQ(book().rowButtons[0]->getText(), "Recall");
    EXPECT_EQ(book().rowButtons[1]->getText(), "Energy Shot");
    EXPECT_EQ(book().rowIcons[1]->imageId, Spell(15).getIconImage());
    EXPECT_FALSE(book().rowIcons[1]->hidden);
    EXPECT_TRUE(book().rowIcons[2]->hidden);
    // There is one cost line per shown row, each ended by a newline: Recall and Energy Shot both
    // cost 49.
    EXPECT_EQ(book().manaColumn.getText(), "49\n49\n");

    // The title's probability is for circle 2 under the current rain, cut to a whole percent, and
    // follows the circle's name and 25 line breaks.
    const double p = game->player.castProbability(2, Environment::instance()->getRainLevel());
    EXPECT_EQ(book().titleBlock.getText(),
              "Circle Two" + std::string(25, '\n') +
                  "Cast Probability: " + std::to_string(static_cast<int>(p * 100)) + "%");
}

TEST_F(SpellsDialogTest, aCircleWithoutUsableSpellsKeepsItsTitle) {
    learn({13});
    book().show();
    book().setCircle(3);

    // Only circle 2's spell 13 is known, so circle 3 has no rows and an empty cost column, yet the
    // title keeps the circle's name and the probability line.
    EXPECT_TRUE(shownSpells().empty());
    EXPECT_EQ(book().manaColumn.getText(), "");
    EXPECT_EQ(book().titleBlock.getText().rfind("Circle Three\n", 0), 0u);
    EXPECT_NE(book().titleBlock.getText().find("Cast Probability: "), std::string::npos);
}

TEST_F(SpellsDialogTest, rainThatIsNotANumberShowsTheLowestChance) {
    // NaN rain still yields a number: the title's last line shows the lowest chance, 1%.
    Environment::instance()->setRainLevel(std::numeric_limits<double>::quiet_NaN());
    book().show();
    book().update(game->player.getManaSaving());
    // The environment is a shared instance, so the rain is put back before any check runs, leaving
    // later tests with dry weather.
    Environment::instance()->setRainLevel(0.0);

    const std::string& title = book().titleBlock.getText();
    // The probability is the text after the title's last line break.
    EXPECT_EQ(title.substr(title.rfind('\n') + 1), "Cast Probability: 1%");
}

struct CostCase {
    const char* name;
    int32_t wand;  // 0: bare hands
    std::string column;
};

void PrintTo(const CostCase& c, std::ostream* out) {
    *out << c.name;
}

class SpellsDialogCost : public SpellsDialogTest, public ::testing::WithParamInterface<CostCase> {};

// Heal costs 49 before the wand's saving; a part mana point costs a whole one.
TEST_P(SpellsDialogCost, showsHealsCostAfterTheWandsSaving) {
    // INT 30 makes the learned spell usable, so it fills the first row and its cost is the
    // column's only line.
    learn({2});
    game->player.intelligence = 30;
    if (GetParam().wand != 0) {
        // The wand goes into bag slot 0, and the weapon slot holds that bag index, so the wand
        // counts as equipped.
        game->player.bag[0] = std::make_unique<Weapon>(GetParam().wand);
        game->player.equipment[equipIndex(EquipSlot::Weapon)] = 0;
    }
    book().show();
    book().update(game->player.getManaSaving());
    EXPECT_EQ(book().manaColumn.getText(), GetParam().column);
}

// Costs round up: 49 * 0.75 = 36.75 shows 37, and 49 * 0.7 = 34.3 shows 35.
INSTANTIATE_TEST_SUITE_P(SpellsDialog, SpellsDialogCost,
                         ::testing::Values(CostCase{"bareHands", 0, "49\n"},
                                           CostCase{"wandSavingAQuarter", 6009, "37\n"},
                                           CostCase{"wandSavingThreeTenths", 6004, "35\n"}),
                         caseName<CostCase>);

struct WheelCase {
    const char* name;
    // from is the starting circle, notches is the wheel turn (positive towards higher circles),
    // and to is where the page ends up.
    int from;
    int notches;
    int to;
};

void PrintTo(const WheelCase& c, std::ostream* out) {
    *out << c.name;
}

class SpellsDialogWheel : public SpellsDialogTest,
                          public ::testing::WithParamInterface<WheelCase> {};

TEST_P(SpellsDialogWheel, turnsPagesWithinTheTenCircles) {
    book().setCircle(GetParam().from);
    MouseState mouse;
    // The wheel reports the event as handled even when the page is pinned at an end.
    EXPECT_TRUE(book().mouseWheel(mouse, GetParam().notches));
    EXPECT_EQ(book().circle, GetParam().to);
}

// Pages stay within 1 to 10: 9 + 3 stops at 10, 2 - 5 stops at 1, and 5 - 1 gives 4.
INSTANTIATE_TEST_SUITE_P(SpellsDialog, SpellsDialogWheel,
                         ::testing::Values(WheelCase{"pastTheLast", 9, 3, 10},
                                           WheelCase{"pastTheFirst", 2, -5, 1},
                                           WheelCase{"oneBack", 5, -1, 4}),
                         caseName<WheelCase>);

TEST_F(SpellsDialogTest, tabsAndKeysChooseTheCircle) {
    book().show();
    // Tabs are zero-based, so the fourth tab opens circle 4.
    book().onChildClicked(book().circleTabs[3].get());
    EXPECT_EQ(book().circle, 4);
    const ColorRgba& current = book().circleTabs[3]->text->color;
    const ColorRgba& other = book().circleTabs[0]->text->color;
    // The chosen tab's text is bright (red 0.851) and the others dim (red 0.251).
    EXPECT_NEAR(current.r, 0.851, 1e-6);
    EXPECT_NEAR(other.r, 0.251, 1e-6);

    // Out of range from the keys: the page stays.
    book().setCircle(11);
    book().setCircle(0);
    EXPECT_EQ(book().circle, 4);

    // resetCircle returns to the first page whatever the current one is.
    book().resetCircle();
    EXPECT_EQ(book().circle, 1);
}

TEST_F(SpellsDialogTest, aClickOnARowsNameOrIconCastsItsSpell) {
    learn({13, 15});
    game->player.intelligence = 30;
    book().show();
    book().setCircle(2);
    // The row's name button and its icon must both cast; the loop runs the same click through
    // each.
    for (const LabelGfx* clicked :
         {static_cast<LabelGfx*>(book().rowButtons[1].get()), book().rowIcons[1].get()}) {
        // Each pass resets the selection and the pending action and shows the book again, since a
        // cast hides it, so the second pass proves the icon on its own.
        screen().selectedSpell = 1;
        screen().selectionIsSpell = false;
        game->pendingAction = PendingAction::None;
        book().show();

        // A press and release on the same widget is a click, which casts row 1's spell 15 instead
        // of binding it.
        pressAndRelease(*clicked, clicked);

        EXPECT_TRUE(book().hidden);
        EXPECT_EQ(screen().selectedSpell, 15);
        EXPECT_TRUE(screen().selectionIsSpell);
        EXPECT_EQ(game->pendingAction, PendingAction::ChargeSpell);
        EXPECT_EQ(game->castSpellId, 15);
        EXPECT_FALSE(book().isDraggingSpell());
        EXPECT_EQ(screen().altSpells[9], 98) << "a click binds nothing";
    }
}

// shortcut is the zero-based button index, while the message names the key, so index 2 is ALT+3
// and index 9 is ALT+0.
struct DropCase {
    const char* name;
    size_t shortcut;
    std::string message;
};

void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.name;
}

class SpellsDialogDrop : public SpellsDialogTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(SpellsDialogDrop, aRowDroppedOnAShortcutBindsItThere) {
    learn({13});
    book().show();
    book().setCircle(2);
    // Kept so that only the dropped-on shortcut may differ afterwards.
    const auto before = screen().altSpells;

    MouseState mouse;
    mouse.leftDown = true;
    pointAt(*book().rowButtons[0]);
    // The drag starts on the press itself, before any move, and carries the row's spell icon.
    book().mouseDown(mouse);
    ASSERT_TRUE(book().isDraggingSpell());
    EXPECT_EQ(book().dragIcon()->imageId, Spell(13).getIconImage());
    EXPECT_TRUE(book().mouseMove(mouse)) << "the drag keeps the move";

    pointAt(*screen().spellShortcutButtons[GetParam().shortcut]);
    mouse.leftDown = false;
    // Releasing over a shortcut binds the spell there and reports it, while the book stays open.
    book().mouseUp(mouse);

    auto expected = before;
    expected[GetParam().shortcut] = 13;
    EXPECT_EQ(screen().altSpells, expected);
    EXPECT_EQ(lastSystemMessage(), GetParam().message);
    EXPECT_FALSE(book().isDraggingSpell());
    EXPECT_FALSE(book().hidden);
    EXPECT_EQ(game->pendingAction, PendingAction::None) << "a drop casts nothing";
}

INSTANTIATE_TEST_SUITE_P(SpellsDialog, SpellsDialogDrop,
                         ::testing::Values(DropCase{"third", 2, "Recall has been bound to ALT+3"},
                                           DropCase{"tenth", 9, "Recall has been bound to ALT+0"}),
                         caseName<DropCase>);

// The interface hands the press, the moves and the release to the book; the
// shortcut under the release neither casts nor keeps the spell from binding.
TEST_F(SpellsDialogTest, theInterfaceCarriesADragToTheTenthShortcut) {
    // Shortcut 10 starts bound to 98, so the drop must overwrite it.
    learn({13});
    screen().altSpells[9] = 98;
    book().show();
    book().setCircle(2);

    MouseState mouse;
    mouse.leftDown = true;
    pointAt(*book().rowIcons[0]);
    // Here the screen routes the events, and a press on the row's icon is taken by the book.
    EXPECT_TRUE(screen().mouseDown(mouse));
    pointAt(*screen().spellShortcutButtons[9]);
    screen().mouseMove(mouse);
    mouse.leftDown = false;
    EXPECT_TRUE(screen().mouseUp(mouse));

    EXPECT_EQ(screen().altSpells[9], 13);
    EXPECT_EQ(lastSystemMessage(), "Recall has been bound to ALT+0");
    EXPECT_EQ(game->pendingAction, PendingAction::None);
    EXPECT_FALSE(book().isDraggingSpell());
}

TEST_F(SpellsDialogTest, aDropElsewhereBindsNothing) {
    learn({13});
    book().show();
    book().setCircle(2);
    const auto before = screen().altSpells;
    const size_t messages = screen().systemMessages.size();

    // Released over nothing: the drag ends without a binding or a new message.
    pressAndRelease(*book().rowButtons[0], nullptr);

    EXPECT_EQ(screen().altSpells, before);
    EXPECT_EQ(screen().systemMessages.size(), messages);
    EXPECT_FALSE(book().isDraggingSpell());
    EXPECT_EQ(game->pendingAction, PendingAction::None);
}

TEST_F(SpellsDialogTest, showingTheBookEndsADrag) {
    learn({13});
    book().show();
    book().setCircle(2);
    MouseState mouse;
    mouse.leftDown = true;
    pointAt(*book().rowIcons[0]);
    book().mouseDown(mouse);
    ASSERT_TRUE(book().isDraggingSpell());
    // Showing the book again while a drag is held drops the drag.
    book().show();
    EXPECT_FALSE(book().isDraggingSpell());
}

}  // namespace
