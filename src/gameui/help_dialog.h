#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class GameScreen;
class GameUiScreen;

class HelpDialog : public DialogGfx {
public:
    HelpDialog(Camera* camera, GlWindow* window);
    ~HelpDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void showFirstPage();
    void refresh();
};
