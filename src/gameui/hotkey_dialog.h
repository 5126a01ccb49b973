#pragma once

#include <cstdint>

#include "ui/dialog_gfx.h"

class GameScreen;
class GameUiScreen;

class HotkeyDialog : public DialogGfx {
public:
    HotkeyDialog(GameUiScreen* ui, Camera* camera, GlWindow* window);
    ~HotkeyDialog() override;
    void onChildClicked(LabelGfx* child) override;

    void refresh();
    // One of its binding buttons waits for a key.
    [[nodiscard]] bool isCapturing() const;
    void keyDown(uint64_t key, KeyState& keys) override;
};
