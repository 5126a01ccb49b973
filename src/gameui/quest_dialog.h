#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class GameScreen;
class GameUiScreen;

class QuestDialog : public DialogGfx {
public:
    QuestDialog(GameScreen* game, GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~QuestDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void update();
    void openQuestGiver();
};
