#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class GameScreen;
class GameUiScreen;

class SkillsDialog : public DialogGfx {
public:
    SkillsDialog(GameScreen* game, Camera* camera, GlWindow* window);
    ~SkillsDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void update();
    void refresh();
    void refreshSkillDown();
    // The scroll slider's position, 0..1 (1 at the top).
    void setScrollPosition(double position);
};
