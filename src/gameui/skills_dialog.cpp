/*
 * Shows the player's skills as two overlaid text blocks, names with cap text aligned left and
 * percentages aligned right, seventeen rows at a time, with an arrow button beside each row and a
 * box over the Pretend Corpse row. refresh rebuilds all of it from the player model, starting at
 * the skill that firstVisibleSkill derives from the slider's position. update calls refresh only
 * while the dialog is shown and after the slider has moved. Clicks send requests through the game
 * screen and change nothing locally; the marks follow on a later refresh.
 */
#include "gameui/skills_dialog.h"

#include <numbers>
#include <string>

#include "gfx/text_gfx.h"
#include "session/game_screen.h"
#include "world/player.h"

namespace {

constexpr int kBackgroundImage = 303;
constexpr int kLabelImage = 319;
constexpr int kHotAreaImage = 354;
constexpr int kUpArrowImage = 307;

// The list's rectangle in the dialog; seventeen rows share its height.
constexpr double kListBottom = 0.05;
constexpr double kListTop = 0.898;
constexpr double kListLeft = 0.08;
constexpr double kListRight = 0.8;
// About 0.0499 of the dialog's height per row: 0.848 divided by 17.
constexpr double kRowHeight = (kListTop - kListBottom) / SkillsDialog::kVisibleRows;

constexpr uint8_t kPretendCorpse = static_cast<uint8_t>(Skill::PretendCorpse);
// The last first row: skills 10..26 fill the seventeen rows.
constexpr uint8_t kLastFirstSkill = kSkillCount - SkillsDialog::kVisibleRows;

// Row 0 spans 0.898 down to about 0.848; row 16 ends at 0.05.
double rowTop(size_t row) {
    return kListTop - static_cast<double>(row) * kRowHeight;
}
double rowBottom(size_t row) {
    return kListTop - static_cast<double>(row + 1) * kRowHeight;
}

}  // namespace

SkillsDialog::SkillsDialog(GameScreen* gameScreen, Camera* camera_, GlWindow* window_)
    : DialogGfx(camera_, window_, kBackgroundImage),
      game(gameScreen),
      footLabel(camera_, window_, kLabelImage),
      namesBlock(camera_, window_, kLabelImage),
      valuesBlock(camera_, window_, kLabelImage),
      slider(camera_, window_, true, 0.05),
      pretendBox(camera_, window_, kHotAreaImage) {
    addChild(&footLabel);
    setChildRect(&footLabel, 0.2f, 0.0f, 0.8f, 0.05f);
    footLabel.setColor(0, 0, 0, 0);
    footLabel.text->setColor(0, 0, 0, 1);
    footLabel.setText("Max total skills: " + std::to_string(kMaxTotalSkills) + "%");
    footLabel.setHAlign(1);
    footLabel.setVAlign(2);

    // The names run from the left edge, the values end at the right edge of
    // the same rectangle.
    for (TextBlockGfx* block : {&namesBlock, &valuesBlock}) {
        addChild(block);
        setChildRect(block, static_cast<float>(kListLeft), static_cast<float>(kListBottom),
                     static_cast<float>(kListRight), static_cast<float>(kListTop));
        block->setColor(0, 0, 0, 0);
        block->setTextSize(0.032);
        block->setVAlign(0);
    }
    // White underneath: the names carry their own colour codes.
    namesBlock.text->setColor(1, 1, 1, 1);
    namesBlock.setHAlign(2);
    valuesBlock.text->setColor(0, 0, 0, 1);
    valuesBlock.setHAlign(0);

    addChild(&slider);
    setChildRect(&slider, 0.94f, static_cast<float>(kListBottom), 0.97f,
                 static_cast<float>(kListTop));
    // A wheel step of 0.1 matches one row in firstVisibleSkill.
    slider.image.setRotation(-std::numbers::pi / 2.0);
    slider.wheelStep = 0.1;

    addChild(&pretendBox);
    // Parked at zero size and hidden until refresh places it over its row.
    setChildRect(&pretendBox, 0.0f, 0.0f, 0.0f, 0.0f);
    pretendBox.setColor(0, 0, 0.8, 0.4);
    pretendBox.text->setColor(1, 1, 1, 1);
    pretendBox.hide();

    for (size_t r = 0; r < kVisibleRows; ++r) {
        skillDownArrows[r] = std::make_unique<ButtonGfx>(camera_, window_, kUpArrowImage);
        ButtonGfx& arrow = *skillDownArrows[r];
        addChild(&arrow);
        // Each arrow is a row-high square one row height to the right of the list.
        setChildRect(
            &arrow, static_cast<float>(kListRight + kRowHeight), static_cast<float>(rowBottom(r)),
            static_cast<float>(kListRight + 2.0 * kRowHeight), static_cast<float>(rowTop(r)));
        arrow.setColor(0, 0, 0, 1);
    }
}

SkillsDialog::~SkillsDialog() = default;

uint8_t SkillsDialog::firstVisibleSkill() const {
    // Each tenth of the slider moves the list by one row; the top (1) shows
    // skill 0 first.
    double steps = (1.0 - slider.position) * 10.0 + 8.0;
    // The negated test catches NaN as well as negatives.
    if (!(steps >= 0.0)) {
        steps = 0.0;
    } else if (steps > 255.0) {
        steps = 255.0;
    }
    const auto c = static_cast<uint8_t>(steps);
    if (c <= 8) {
        return 0;
    }
    // Caps the top row so the last row never passes the last skill.
    if (c + 8 > kSkillCount - 1) {
        return kLastFirstSkill;
    }
    return static_cast<uint8_t>(c - 8);
}

void SkillsDialog::refresh() {
    const Player& player = game->player;
    // Hidden first so it disappears when the Pretend Corpse row scrolls out of view.
    pretendBox.hide();
    const uint8_t first = firstVisibleSkill();
    const uint32_t marked = player.selectedSkill;
    std::string names;
    std::string values;
    for (size_t r = 0; r < kVisibleRows; ++r) {
        const uint32_t skill = first + static_cast<uint32_t>(r);
        names += colorCode(0, 0, 0, 255) + Player::skillName(skill) + colorCode(50, 50, 50, 255) +
                 " " + player.skillCapText(skill);
        values += std::to_string(player.getSkill(skill)) + "%";
        // No newline after the last row, so each block has exactly seventeen lines.
        if (r + 1 < kVisibleRows) {
            names += "\n";
            values += "\n";
        }
        ButtonGfx& arrow = *skillDownArrows[r];
        // The marked skill's arrow turns white and is rotated half a turn.
        if (skill == marked) {
            arrow.setColorRgb(1, 1, 1);
            arrow.image.setRotation(std::numbers::pi);
        } else {
            arrow.setColorRgb(0, 0, 0);
            arrow.image.setRotation(0.0);
        }
        if (skill == kPretendCorpse) {
            setChildRect(&pretendBox, static_cast<float>(kListLeft),
                         static_cast<float>(rowBottom(r) + 0.01), 0.32f,
                         static_cast<float>(rowTop(r) + 0.005));
            pretendBox.show();
        }
    }
    namesBlock.setText(names);
    valuesBlock.setText(values);
}

void SkillsDialog::refreshSkills() {
    refresh();
}

void SkillsDialog::refreshSkillDown() {
    refresh();
}

void SkillsDialog::update() {
    // The exact comparison means any change rebuilds, including a move made by setScrollPosition.
    // While hidden, lastSliderPosition is not updated, so a move made then rebuilds on the first
    // shown frame.
    if (hidden || slider.position == lastSliderPosition) {
        return;
    }
    lastSliderPosition = slider.position;
    refresh();
}

void SkillsDialog::setScrollPosition(double position) {
    slider.setPosition(position);
}

void SkillsDialog::onChildClicked(LabelGfx* child) {
    if (child == &pretendBox) {
        // Asks for the toggle, then closes the dialog.
        game->requestPretend();
        hide();
        return;
    }
    for (size_t r = 0; r < kVisibleRows; ++r) {
        if (child == skillDownArrows[r].get()) {
            // The mark moves only when the server's answer arrives.
            game->requestSkillDown(static_cast<uint8_t>(firstVisibleSkill() + r));
            return;
        }
    }
}
