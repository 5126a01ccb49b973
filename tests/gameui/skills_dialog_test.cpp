// The skills dialog on a headless game screen with the real interface: the
// rows the slider shows, the pretend box and the skill-down arrows, the
// requests they send and the server's answers through the message pump.

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "gameui/text_lines.h"
#include "gameui/ui_fixture.h"
#include "gfx/text_gfx.h"
#include "net/msg/chat_msgs.h"

namespace {

// Top edge of the skill list in the dialog's own fractions, where y grows upward; row 0 hangs just
// below it.
constexpr double kListTop = 0.898;
// The 0.848 list height is shared by 17 visible rows, about 0.0499 each; row r spans from kListTop
// - (r + 1) * kRowHeight up to kListTop - r * kRowHeight.
constexpr double kRowHeight = 0.848 / 17;

class SkillsDialogTest : public UiTest {
public:
    SkillsDialog& skills() { return screen().skillsDialog; }

    // Shown at that slider position, after the frame step's look.
    void showAt(double position) {
        // The slider is set before showing so the first rebuild already uses it; update is the
        // frame step that rebuilds the rows for a moved slider while the dialog is shown.
        skills().setScrollPosition(position);
        skills().show();
        skills().update();
    }

    // The names line of a skill as the list writes it.
    std::string nameLine(uint32_t skill) {
        // The skill name is written in opaque black, then a switch to grey, a space and the cap
        // text; a skill with no cap rule leaves the line ending at that space.
        return colorCode(0, 0, 0, 255) + Player::skillName(skill) + colorCode(50, 50, 50, 255) +
               " " + game->player.skillCapText(skill);
    }

    // Indexes of the arrows pointing down.
    std::vector<size_t> arrowsDown() {
        std::vector<size_t> down;
        for (size_t r = 0; r < SkillsDialog::kVisibleRows; ++r) {
            // Any rotation other than 0 counts as pointing down here; the marked arrow is turned
            // by pi, as a later test checks.
            if (skills().skillDownArrows[r]->image.rotation != 0.0) {
                down.push_back(r);
            }
        }
        return down;
    }
};

// In each slider case, first is the skill on the top row and pretendRow the row that then holds
// skill 13, so first + pretendRow is 13 in every case (0 + 13, 2 + 11, 10 + 3); position 1 is the
// top of the list and 0 the bottom.
struct SliderCase {
    const char* name;
    double position;
    uint32_t first;
    size_t pretendRow;
};

// Lets GoogleTest name a failing case by its name field instead of dumping its bytes.
void PrintTo(const SliderCase& c, std::ostream* out) {
    *out << c.name;
}

class SkillsDialogSlider : public SkillsDialogTest,
                           public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SkillsDialogSlider, showsSeventeenSkillsFromTheSlidersRow) {
    // Only the top row's skill is raised, so the first value line reads 100% and the last, never
    // set, reads 0%.
    game->player.setSkill(GetParam().first, 100);
    showAt(GetParam().position);

    EXPECT_EQ(skills().firstVisibleSkill(), GetParam().first);
    const std::vector<std::string> names = linesOf(skills().namesBlock.getText());
    const std::vector<std::string> values = linesOf(skills().valuesBlock.getText());
    ASSERT_EQ(names.size(), 17u);
    ASSERT_EQ(values.size(), 17u);
    EXPECT_EQ(names.front(), nameLine(GetParam().first));
    EXPECT_EQ(names.back(), nameLine(GetParam().first + 16));
    EXPECT_EQ(values.front(), "100%");
    EXPECT_EQ(values.back(), "0%");

    // Over the left part of the "Pretend Corpse" row.
    const size_t r = GetParam().pretendRow;
    EXPECT_EQ(names[r], nameLine(13));
    const ButtonGfx& box = skills().pretendBox;
    EXPECT_FALSE(box.hidden);
    // In the top case, row 13 gives y0 = 0.898 - 14 * 0.04988 + 0.01 ≈ 0.2096 and y1 = 0.898 - 13
    // * 0.04988 + 0.005 ≈ 0.2545, so the box is its row raised by 0.01 at the bottom and 0.005 at
    // the top.
    EXPECT_NEAR(box.getY0(), kListTop - static_cast<double>(r + 1) * kRowHeight + 0.01, 1e-6);
    EXPECT_NEAR(box.getY1(), kListTop - static_cast<double>(r) * kRowHeight + 0.005, 1e-6);
    // Horizontally the box covers 0.08 to 0.32 whichever row it is on.
    EXPECT_NEAR(box.getX0(), 0.08, 1e-6);
    EXPECT_NEAR(box.getX1(), 0.32, 1e-6);
}

// The dialog lies at (0, 0)-(1, 1) until the interface places it, so its
// children's window rectangles are their own fractions.
INSTANTIATE_TEST_SUITE_P(SkillsDialog, SkillsDialogSlider,
                         ::testing::Values(SliderCase{"top", 1.0, 0, 13},
                                           SliderCase{"threeQuarters", 0.75, 2, 11},
                                           SliderCase{"bottom", 0.0, 10, 3}),
                         caseName<SliderCase>);

TEST_F(SkillsDialogTest, skillsWithoutACapRuleEndInAGreyBlank) {
    // Slider 0 shows the bottom page, skills 10 to 26.
    showAt(0.0);
    const std::vector<std::string> names = linesOf(skills().namesBlock.getText());
    ASSERT_EQ(names.size(), 17u);
    // Row 7 of the bottom page is skill 17.
    EXPECT_EQ(names[7],
              colorCode(0, 0, 0, 255) + Player::skillName(17) + colorCode(50, 50, 50, 255) + " ");
    EXPECT_EQ(names[0], nameLine(10));
    // Skill 10 does have cap text, so the bare ending belongs to skill 17 and not to every line.
    EXPECT_NE(game->player.skillCapText(10), "");
}

TEST_F(SkillsDialogTest, theWheelMovesTheListARowANotch) {
    showAt(1.0);
    MouseState mouse;
    // Negative notches scroll down the list: two from the top move the first visible skill from 0
    // to 2, and update rewrites the names for it.
    skills().mouseWheel(mouse, -2);
    skills().update();
    EXPECT_EQ(skills().firstVisibleSkill(), 2);
    EXPECT_EQ(linesOf(skills().namesBlock.getText()).front(), nameLine(2));
}

TEST_F(SkillsDialogTest, rebuildsForASliderMoveOnlyWhileShown) {
    showAt(1.0);
    // Changing a skill directly moves no slider, so the next update leaves the old text and skill
    // 0 still reads 0%.
    game->player.setSkill(0, 40);
    skills().update();
    EXPECT_EQ(linesOf(skills().valuesBlock.getText()).front(), "0%") << "no move, no rebuild";

    skills().hide();
    // While the dialog is hidden, the new position is stored but not drawn: the names still start
    // at skill 0 until show and update rebuild at 0.75, whose page starts at skill 2.
    skills().setScrollPosition(0.75);
    skills().update();
    EXPECT_EQ(linesOf(skills().namesBlock.getText()).front(), nameLine(0));
    skills().show();
    skills().update();
    EXPECT_EQ(linesOf(skills().namesBlock.getText()).front(), nameLine(2));
}

TEST_F(SkillsDialogTest, theMarkedSkillsArrowPointsDownInWhite) {
    game->player.setSelectedSkill(5);
    showAt(1.0);
    // On the top page skill 5 sits in row 5; only its arrow turns, and it is white (red 1) while
    // the others stay black (red 0).
    EXPECT_EQ(arrowsDown(), (std::vector<size_t>{5}));
    EXPECT_NEAR(skills().skillDownArrows[5]->image.rotation, std::numbers::pi, 1e-12);
    EXPECT_EQ(skills().skillDownArrows[5]->color.r, 1.0f);
    EXPECT_EQ(skills().skillDownArrows[4]->color.r, 0.0f);

    // Skill 20 is below the first page: every arrow points up in black.
    game->player.setSelectedSkill(20);
    // refresh re-applies the mark without a slider move, which also turns row 5 back to black.
    skills().refresh();
    EXPECT_TRUE(arrowsDown().empty());
    EXPECT_EQ(skills().skillDownArrows[5]->color.r, 0.0f);
}

TEST_F(SkillsDialogTest, anArrowAsksForItsSkillAndTheAnswerMovesTheMark) {
    game->player.setSelectedSkill(0);
    showAt(0.0);
    // The bottom page starts at skill 10, so the arrow in row 3 stands for skill 13.
    skills().onChildClicked(skills().skillDownArrows[3].get());

    const std::vector<AesSkillDownRequestMsg> sent = sentOf<AesSkillDownRequestMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].skill, 13);
    EXPECT_TRUE(arrowsDown().empty()) << "the mark waits for the server";

    // Only the answer, fed through the message pump, moves the mark to skill 13 and turns row 3's
    // arrow down.
    apply(AesSkillDownChangedMsg(13));
    EXPECT_EQ(arrowsDown(), (std::vector<size_t>{3}));
}

TEST_F(SkillsDialogTest, aChangedSkillIsShownAlsoWhileHidden) {
    showAt(1.0);
    skills().hide();
    // On the top page row 1 is skill 1; its value line is rewritten although the dialog is hidden.
    apply(AesSkillChangedMsg(1, 100));
    EXPECT_EQ(linesOf(skills().valuesBlock.getText())[1], "100%");
}

TEST_F(SkillsDialogTest, thePretendBoxTogglesPretendingAndCloses) {
    showAt(1.0);
    // The box queues the pretend toggle for the game and closes the dialog without sending any
    // skill-down request.
    skills().onChildClicked(&skills().pretendBox);
    EXPECT_EQ(game->pendingAction, PendingAction::TogglePretend);
    EXPECT_TRUE(skills().hidden);
    EXPECT_TRUE(sentOf<AesSkillDownRequestMsg>().empty());
}

}  // namespace
