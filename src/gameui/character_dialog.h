#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class BagDialog;
class GameScreen;
class GameUiScreen;

class CharacterDialog : public DialogGfx {
public:
    CharacterDialog(GameScreen* game, GameUiScreen* ui, BagDialog* bag, Camera* camera, GlWindow* window);
    ~CharacterDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void update();
    void dropDraggedItem();
    void setDestructionCapeBonus(double factor, double bonus);
    void setChampionCapeBonus(double factor, double addend);
};
