#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ui/button_gfx.h"
#include "ui/dialog_gfx.h"
#include "ui/label_gfx.h"
#include "ui/slider_end_gfx.h"
#include "ui/text_block_gfx.h"

class GameScreen;
class GameUiScreen;

// The character's 27 skills with their values and cap rules, seventeen rows
// at a time under a vertical slider. The arrow beside a row asks the server
// to let that skill go down; the arrow of the marked skill points down. A
// box over the "Pretend Corpse" row toggles pretending. The list shows the
// player model as of the last refresh. Main thread only.
class SkillsDialog : public DialogGfx {
public:
    static constexpr size_t kVisibleRows = 17;
    static constexpr int kMaxTotalSkills = 1000;

    SkillsDialog(GameScreen* gameScreen, Camera* camera, GlWindow* window);
    ~SkillsDialog() override;
    void onChildClicked(LabelGfx* child) override;

    // The frame step while the dialog is shown: a rebuild when the slider
    // moved since the last one made for a move.
    void update();
    // Rebuilds the visible rows from the player model.
    void refresh();
    // The skills changed (world entry, a skill message).
    void refreshSkills();
    // The server moved the skill-down mark.
    void refreshSkillDown();
    // The scroll slider's position, 0..1 (1 at the top); no rebuild.
    void setScrollPosition(double position);
    // The skill on the top row for the slider's position now: 0..10.
    [[nodiscard]] uint8_t firstVisibleSkill() const;

    GameScreen* game;
    // The slider position of the last rebuild made for a move; -1 until the
    // first, so the first look rebuilds.
    double lastSliderPosition = -1.0;
    LabelGfx footLabel;
    TextBlockGfx namesBlock;
    TextBlockGfx valuesBlock;
    SliderEndGfx slider;
    ButtonGfx pretendBox;
    std::array<std::unique_ptr<ButtonGfx>, kVisibleRows> skillDownArrows;
};
