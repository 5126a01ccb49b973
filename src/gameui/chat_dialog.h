#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

#include <string>
class GameScreen;
class GameUiScreen;

class ChatDialog : public DialogGfx {
public:
    ChatDialog(GameScreen* game, GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~ChatDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void show() override;
    // Appends one coloured line to the history (the oldest goes past the
    // capacity).
    void addHistoryLine(const std::string& line);
    void clearHistory();
    // Rebuilds the shown window of the history when it changed.
    void refresh();
};
